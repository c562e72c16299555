// Measurement file readers: xdat, raw samples, TDMS, ABF and SPE files built byte by
// byte, into sampled-signal and spectrum-image objects.
#include "fixtures.h"
#include "tdms/tdmswriter.h"

#include "core/errors.h"
#include "testutil.h"
#include "velmora/fileio/datafileio/axonio.h"
#include "velmora/fileio/datafileio/mappedinput.h"
#include "velmora/fileio/datafileio/puredatarw.h"
#include "velmora/fileio/datafileio/specreader.h"
#include "velmora/fileio/datafileio/speio.h"
#include "velmora/fileio/datafileio/tdmsrw.h"
#include "velmora/fileio/datafileio/xdatrw.h"
#include "velmora/fileio/fileunifiedgateway.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

using namespace velmora;
using namespace velmora::fixtures;
namespace tw = velmora::tdms::test;

namespace {

// Creates or truncates the named file in the test's folder and returns its path. The QFile is
// destroyed on return, so its buffered bytes are on disk before the caller opens the path. A
// second call with the same name replaces the contents, which the loops below use to run many
// cases over one file name. The check on open is an EXPECT because gtest's ASSERT macros work only
// in functions that return void.
QString write(const velmora::test::TempDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// Widens the samples to double whatever type the channel stores. Most expected numbers in these
// tests are exact binary fractions such as 1.5 or -0.25, so whole vectors can be compared with
// equality.
std::vector<double> values(const VlmChannel &c) { return c.data().toDoubleVector(); }

} // namespace

// ---- xdat ---------------------------------------------------------------------------------

TEST(Xdat, SweepChannelsAndFileInformation)
{
    velmora::test::TempDir dir;
    Xdat x;
    // Samples lie interleaved, one Current value and then one Voltage value: {1.5, -2, 3, 4}
    // splits into Current {1.5, 3} and Voltage {-2, 4}.
    x.samples = {1.5f, -2.0f, 3.0f, 4.0f};
    x.dataCount = 999;   // disagrees with the file: changes nothing
    const QString path = write(dir, "a.xdat", x.build());
    const auto data = Xdat_io(path).read();
    ASSERT_EQ(data->sweeps(), QStringList({"sweep0"}));
    const VlmDataSweep &s = (*data)["sweep0"];
    EXPECT_EQ(s.channels(), QStringList({"Current", "Voltage"}));
    EXPECT_EQ(values(s["Current"]), std::vector<double>({1.5, 3.0}));
    EXPECT_EQ(values(s["Voltage"]), std::vector<double>({-2.0, 4.0}));
    // Comparing the key list pins the order of the entries as well as their names.
    EXPECT_EQ(s["Current"].info().keys(), QStringList({"channelname", "unit", "offset", "fs", "lowpassfilter"}));
    EXPECT_EQ(s["Current"].unit(), "pA");
    EXPECT_EQ(s["Voltage"].unit(), "mV");
    EXPECT_EQ(s["Current"].offset(), Value(-0.25));
    EXPECT_EQ(s["Voltage"].offset(), Value(0.5));
    EXPECT_EQ(s["Current"].info().at("fs"), Value(250000));
    EXPECT_EQ(s["Current"].lowpassfilter(), Value(10000));
    const Record &info = data->fileinfo();
    EXPECT_EQ(info.keys(), QStringList({"filename", "fileformat", "fileversion", "filedate", "filetime"}));
    EXPECT_EQ(info.at("filename"), Value(path));
    EXPECT_EQ(info.at("fileformat"), Value("xdat"));
    // The version is a 32-bit float widened to double. 1.1f widened is not the double 1.1, so a
    // plain 1.1 would not match here.
    EXPECT_EQ(info.at("fileversion"), Value(double(1.1f)));
    // The date is year, month and day written one after the other without padding: 2024, 3 and 14
    // give 2024314. The time below is unpadded in the same way.
    EXPECT_EQ(info.at("filedate"), Value(2024314));
    EXPECT_EQ(info.at("filetime"), Value("9:5:7.30"));
    // Two reads give two independent, equal objects.
    const auto again = Xdat_io(path).read();
    EXPECT_EQ(values((*again)["sweep0"]["Current"]), std::vector<double>({1.5, 3.0}));
    // Equal values are not enough: the second read must hold its own storage, or a change to one
    // object's samples would show in the other.
    EXPECT_FALSE((*again)["sweep0"]["Current"].data().sharesStorageWith(s["Current"].data()));
    // The header keeps the start time as its seven separate numbers. The date and time strings
    // above are made from these same values.
    EXPECT_EQ(Xdat_io(path).read_header().at("StartTime"), Value(List{2024, 3, 14, 9, 5, 7, 30}));
}

// Covers the limits of the header's code fields, of the file length and of the date. The length
// alone fixes the sample count, so a length that does not hold whole Current/Voltage pairs after
// the header has to be refused.
TEST(Xdat, CodesSizesAndDates)
{
    velmora::test::TempDir dir;
    struct Case {
        const char *what;
        Xdat x;
        int extraBytes;
        bool ok;
    };
    // Builds a default file description, lets the callback change one field and returns it, so
    // that each row of the table differs from a loadable file in a single respect.
    auto with = [](auto f) {
        Xdat x;
        f(x);
        return x;
    };
    // With no samples the file is 96 bytes, so 1 or 3 extra bytes leave part of a float. A single
    // sample makes 100 bytes, a whole float but half a pair, and is refused too. A file of 96
    // bytes with no pair at all loads.
    const std::vector<Case> cases = {
        {"empty block", Xdat{}, 0, true},
        {"97 bytes", Xdat{}, 1, false},
        {"99 bytes", Xdat{}, 3, false},
        {"one value, no pair", with([](Xdat &x) { x.samples = {1}; }), 0, false},
        {"rate code 5", with([](Xdat &x) { x.rate = 5; }), 0, true},
        {"rate code 6", with([](Xdat &x) { x.rate = 6; }), 0, false},
        {"negative rate code", with([](Xdat &x) { x.rate = -1; }), 0, false},
        {"cutoff code 3", with([](Xdat &x) { x.cutoff = 3; }), 0, false},
        {"negative month", with([](Xdat &x) { x.start[1] = -3; }), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(dir, QString::fromLatin1(c.what) + ".xdat", c.x.build() + QByteArray(c.extraBytes, '\0'));
        if (c.ok) {
            EXPECT_NO_THROW(Xdat_io(path).read());
        } else {
            // Error is the common base here: the table fixes that the file is refused, not which
            // kind of error says so.
            EXPECT_THROW(Xdat_io(path).read(), Error);
        }
    }
    // Without padding, 15 January and 5 November of 2024 both become 2024115. The two files must
    // therefore agree on filedate, which shows that the value cannot be turned back into a date
    // unambiguously; StartTime of the header keeps the parts apart.
    Xdat a;
    a.start[1] = 1;
    a.start[2] = 15;
    Xdat b;
    b.start[1] = 11;
    b.start[2] = 5;
    EXPECT_EQ(Xdat_io(write(dir, "a.xdat", a.build())).read()->fileinfo().at("filedate"),
              Xdat_io(write(dir, "b.xdat", b.build())).read()->fileinfo().at("filedate"));
    // A start time of stray values: the date's digits are more than 64 bits hold, and
    // the recording still loads, its date kept as those digits.
    Xdat stray;
    stray.start[0] = 2147483647;
    stray.start[1] = 2147483647;
    stray.start[2] = 2147483647;
    stray.samples = {1.5f, -2.0f};
    // Three times 2147483647 written in a row is 30 digits, so the value arrives as text where an
    // ordinary date arrives as an integer. The one pair of samples must still be split as usual.
    const auto strayDigits = Xdat_io(write(dir, "digits.xdat", stray.build())).read();
    EXPECT_EQ(strayDigits->fileinfo().at("filedate"), Value(QStringLiteral("214748364721474836472147483647")));
    EXPECT_EQ(values((*strayDigits)["sweep0"]["Current"]), std::vector<double>({1.5}));
    // The two ends of the accepted rate codes: 0 is 1000 and 5 is 500000, while -1 and 6 are
    // refused in the table above. The object returned by read() is a temporary that lives until
    // the end of the full expression, so indexing into it within one statement is valid.
    for (auto [code, fs] : {std::pair{0, 1000}, {5, 500000}}) {
        Xdat x;
        x.rate = code;
        EXPECT_EQ((*Xdat_io(write(dir, "r.xdat", x.build())).read())["sweep0"]["Current"].info().at("fs"), Value(fs));
    }
    // The cutoff is a code and not a frequency, and the values do not rise with it: 1 stands for
    // 10000 and 2 for 5000. Code 0 gives 0, and code 3 is refused above.
    for (auto [code, lp] : {std::pair{0, 0}, {1, 10000}, {2, 5000}}) {
        Xdat x;
        x.cutoff = code;
        EXPECT_EQ((*Xdat_io(write(dir, "c.xdat", x.build())).read())["sweep0"]["Voltage"].lowpassfilter(), Value(lp));
    }
    // Three failures with three types: a path that cannot be opened, a reader made without a path,
    // and 50 bytes where the header alone needs 96.
    EXPECT_THROW(Xdat_io(dir.file("missing.xdat")).read(), IOError);
    EXPECT_THROW(Xdat_io().read(), TypeError);
    EXPECT_THROW(Xdat_io(write(dir, "short.xdat", QByteArray(50, '\0'))).read(), ValueError);
}

// ---- raw samples ---------------------------------------------------------------------------

TEST(PureData, MappedReadOnlyWithoutCopy)
{
    // Checked when the test is compiled. A double converts to int implicitly, so a constructor
    // with a plain int rate would also accept 250000.5 and drop the fraction; the first assertion
    // keeps such a call from compiling, the second keeps the int form available.
    static_assert(!std::is_constructible_v<PureData_io, QString, double>);
    static_assert(std::is_constructible_v<PureData_io, QString, int>);
    velmora::test::TempDir dir;
    // NaN and minus infinity show that the samples are handed on as they are stored, with no range
    // check and no replacement of values that are not finite.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> samples = {1.25f, nan, -inf};
    // The format has no header: the file is the samples themselves, 3 floats of 4 bytes each.
    const QString path = write(dir, "a.dat", QByteArray(reinterpret_cast<const char *>(samples.data()), 12));
    const auto data = PureData_io(path).read();
    // A non-const reference into the object held by data, because the write further down needs
    // mutable access to the channel.
    VlmChannel &c = (*data)["sweep0"]["Current"];
    EXPECT_EQ(c.info().keys(), QStringList({"channelname", "unit", "offset", "fs", "lowpassfilter"}));
    // The file carries neither a rate nor a unit, so 500000 and pA are the constructor's defaults.
    // The calls with explicit arguments below replace both.
    EXPECT_EQ(c.info().at("fs"), Value(500000));
    EXPECT_EQ(c.unit(), "pA");
    EXPECT_EQ(c.size(), 3);
    // Read-only marks samples that still come from the mapping of the file and not from a copy in
    // memory.
    EXPECT_TRUE(c.data().isReadOnly());
    // Compared one by one because NaN is unequal to itself, so a comparison of the whole vector
    // would fail even on a correct read.
    const std::vector<double> v = values(c);
    EXPECT_EQ(v[0], 1.25);
    EXPECT_TRUE(std::isnan(v[1]));
    EXPECT_EQ(v[2], -double(inf));
    EXPECT_EQ(data->fileinfo().keys(), QStringList({"filename", "filedate", "filetime"}));
    // A write takes the samples into memory first: the file stays as it was.
    c.data().mutableData<float>()[0] = 9;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The same 12 bytes as written, although the first sample of the channel is now 9.
    EXPECT_EQ(f.readAll(), QByteArray(reinterpret_cast<const char *>(samples.data()), 12));

    const auto nA = PureData_io(path, 250000, "nA").read();
    EXPECT_EQ((*nA)["sweep0"]["Current"].unit(), "nA");
    EXPECT_EQ((*nA)["sweep0"]["Current"].info().at("fs"), Value(250000));
    // Four bytes are the shortest file that loads, one sample. An empty file is refused although
    // its length is a multiple of 4, and 10 bytes are refused because they leave half a float
    // after the second sample.
    EXPECT_EQ((*PureData_io(write(dir, "one.dat", QByteArray(4, '\0'))).read())["sweep0"]["Current"].size(), 1);
    EXPECT_THROW(PureData_io(write(dir, "empty.dat", {})).read(), ValueError);
    EXPECT_THROW(PureData_io(write(dir, "ten.dat", QByteArray(10, '\0'))).read(), ValueError);
    EXPECT_THROW(PureData_io(dir.file("missing.dat")).read(), IOError);
}

// The channel outlives the read and keeps pointing into the mapping, so the file can still shrink
// under it long after read() has returned. On POSIX systems touching a mapped page past the end of
// the file raises SIGBUS, which would kill the whole process.
TEST(PureData, AFileCutShortWhileItsChannelLivesDoesNotEndTheProcess)
{
    velmora::test::TempDir dir;
    const size_t n = 1 << 18;   // 1 MiB of samples: mapped, not read into memory
    const std::vector<float> samples(n, 2.5f);
    const QString path = write(dir, "long.dat", QByteArray(reinterpret_cast<const char *>(samples.data()), int(n * 4)));
    const auto data = PureData_io(path).read();
    const VlmChannel &c = (*data)["sweep0"]["Current"];
    ASSERT_TRUE(c.data().isReadOnly());
    // 4096 bytes keep the first 1024 samples. Sample 0 is still in the file, while the last one
    // began at byte 1048572, far past the new end.
    ASSERT_TRUE(QFile::resize(path, 4096));
    // Another program cut the file: the pages past its end read as zeros.
    const std::span<const float> v = c.data().span<float>();
    EXPECT_EQ(v[0], 2.5f);
    EXPECT_EQ(v[n - 1], 0.0f);
}

// ---- TDMS ------------------------------------------------------------------------------------

namespace {

// A channel of n doubles with the given properties. It describes the values only: the caller
// appends them to the segment's raw bytes in the order in which the channels were added, because
// the reader finds each channel's data by that order.
tw::Object tdmsChannel(const QString &g, const QString &c, std::vector<tw::Property> props, std::uint64_t n = 2)
{
    // The last number of the index is the byte size of a text block. It is 0 for types of fixed
    // width, whose size follows from the type and the count.
    return tw::Object{tdms::objectPath(g, c), tw::Index{tdms::DataType::DoubleFloat, n, 0}, false, std::move(props)};
}

// The sampling interval in seconds. The reader turns it into a rate by taking its reciprocal: 2e-5
// becomes 50000.
tw::Property inc(double x) { return tw::prop<double>("wf_increment", tdms::DataType::DoubleFloat, x); }

} // namespace

// One file covers the naming rules for groups and channels, the order in which the properties for
// unit and rate win over each other, and what the root object's properties do to the file
// information.
TEST(TdmsReader, SweepsChannelsNamesAndUnits)
{
    velmora::test::TempDir dir;
    tw::Segment s;
    // The root object's properties join the file information. Its "filename" takes the place of
    // the path there, as the check for "inner" at the end shows.
    s.objects.push_back({"/", std::nullopt, false, {tw::propString("name", "run"), tw::propString("filename", "inner")}});
    // Holds two competing units: the NI_UnitDescription text wins over "unit" and fills both the
    // "unit" and "Unit" entries. The offset property of 0.25 does not reach the channel, whose
    // offset stays 0.
    s.objects.push_back(tdmsChannel("Group 1", "Current", {inc(2e-5), tw::propString("NI_UnitDescription", "Volts"),
                                                          tw::propString("unit", "mV"), tw::prop<double>("offset", tdms::DataType::DoubleFloat, 0.25)}));
    // Without NI_UnitDescription the lower-case "unit" decides, and "Unit" is set to it: pA
    // replaces the file's nA.
    s.objects.push_back(tdmsChannel("Group 1", "Voltage", {inc(1e-5), tw::propString("unit", "pA"), tw::propString("Unit", "nA")}));
    // A group name that begins with a digit cannot be a key, so its position 1 gives "sweep1". The
    // channel name only loses its space. An "fs" property wins over the increment: 20000, not the
    // 100000 that 1e-5 would give.
    s.objects.push_back(tdmsChannel("1x", "a b", {tw::prop<double>("fs", tdms::DataType::DoubleFloat, 20000), inc(1e-5)}));
    // Both channels of this group begin with a digit. Group position 2 gives the key "ch2", and
    // the second channel needs a suffix to stay apart from the first.
    s.objects.push_back(tdmsChannel("B", "1st", {inc(4e-6)}));
    // An empty unit description still counts as present: the unit becomes the empty text and not
    // the placeholder "unit".
    s.objects.push_back(tdmsChannel("B", "2nd", {inc(4e-6), tw::propString("NI_UnitDescription", "")}));
    // A group without channels is kept, as a sweep with no channels.
    s.objects.push_back({tdms::objectPath("Empty"), std::nullopt, false, {}});
    // Two values for each of the five channels, in the order they were added. Each pair starts
    // with the channel's position, so a mix-up between channels would show in the values.
    for (int i = 0; i < 5; ++i)
        s.raw += tw::values<double>({double(i), double(i) + 0.5});
    const QString path = write(dir, "a.tdms", s.build());
    const auto data = Tdms_io(path).read();
    EXPECT_EQ(data->sweeps(), QStringList({"Group1", "sweep1", "B", "Empty"}));
    const VlmDataSweep &g = (*data)["Group1"];
    EXPECT_EQ(g.channels(), QStringList({"Current", "Voltage"}));
    EXPECT_EQ(values(g["Current"]), std::vector<double>({0, 0.5}));
    EXPECT_EQ(g["Current"].info().at("fs"), Value(50000));
    EXPECT_EQ(g["Current"].info().at("unit"), Value("Volts"));
    EXPECT_EQ(g["Current"].info().at("Unit"), Value("Volts"));
    EXPECT_EQ(g["Current"].offset(), Value(0));
    EXPECT_EQ(g["Current"].chname(), "Current");
    // The file gives no filter cutoff, and a null value says so, where 0 could be taken for a
    // setting.
    EXPECT_TRUE(g["Current"].lowpassfilter().isNull());
    EXPECT_EQ(g["Voltage"].info().at("Unit"), Value("pA"));
    EXPECT_EQ(g["Voltage"].info().at("fs"), Value(100000));
    const VlmDataSweep &one = (*data)["sweep1"];
    EXPECT_EQ(one.channels(), QStringList({"ab"}));
    EXPECT_EQ(one["ab"].info().at("fs"), Value(20000.0));
    // A channel that names no unit at all gets the placeholder text "unit", and no "Unit" entry is
    // added beside it.
    EXPECT_EQ(one["ab"].info().at("unit"), Value("unit"));
    EXPECT_FALSE(one["ab"].info().contains("Unit"));
    // Channels without a usable name: the group's position, each its own key.
    const VlmDataSweep &b = (*data)["B"];
    EXPECT_EQ(b.channels(), QStringList({"ch2", "ch2_1"}));
    EXPECT_EQ(b["ch2"].info().at("fs"), Value(250000));
    EXPECT_EQ(b["ch2_1"].info().at("unit"), Value(""));
    EXPECT_EQ((*data)["Empty"].chcounts(), 0);
    const Record &info = data->fileinfo();
    // Only the first four keys are compared: the fixed entries come first and the root object's
    // own properties follow. "filename" keeps its first place although the root object supplied
    // its value.
    EXPECT_EQ(info.keys().mid(0, 4), QStringList({"filename", "filedate", "filetime", "name"}));
    EXPECT_EQ(info.at("filename"), Value("inner"));
    EXPECT_EQ(info.at("filedate").toString().size(), 8);
}

// Covers keys that coincide after spaces are removed, and files that give nothing to load. The
// texts of the errors are part of what is checked, since they are what the user gets to read.
TEST(TdmsReader, CollisionsAndFailures)
{
    velmora::test::TempDir dir;
    {   // names equal once spaces are gone: one key, the later group's sweep at the first place
        tw::Segment s;
        s.objects.push_back(tdmsChannel("Run 1", "x", {inc(1e-3)}, 1));
        s.objects.push_back(tdmsChannel("Other", "x", {inc(1e-3)}, 1));
        s.objects.push_back(tdmsChannel("Run1", "x", {inc(1e-3)}, 1));
        s.raw = tw::values<double>({1, 2, 3});
        const auto data = Tdms_io(write(dir, "c.tdms", s.build())).read();
        EXPECT_EQ(data->sweeps(), QStringList({"Run1", "Other"}));
        // Value 3 belongs to the third group, so the later sweep has replaced the earlier one and
        // the value 1 is no longer reachable.
        EXPECT_EQ(values((*data)["Run1"]["x"]), std::vector<double>({3}));
    }
    struct Case {
        const char *what;
        QByteArray bytes;
        QString message;
    };
    // Holds the root object only. It parses as a valid file, so the message has no addition about
    // an early end, unlike the files cut short below.
    tw::Segment noGroups;
    noGroups.objects.push_back({"/", std::nullopt, false, {tw::propString("name", "x")}});
    tw::Segment noRate;
    noRate.objects.push_back(tdmsChannel("g", "c", {}, 1));
    noRate.raw = tw::values<double>({1});
    // An increment of 0 would mean dividing by zero to get the rate. It has to end in an error, as
    // an infinite rate would otherwise enter the channel.
    tw::Segment zeroRate;
    zeroRate.objects.push_back(tdmsChannel("g", "c", {inc(0)}, 1));
    zeroRate.raw = tw::values<double>({1});
    tw::Segment texts;
    const QByteArray block = tw::stringBlock({"a"});
    // The channel has an increment, so its text type is the sole reason for the refusal. It is
    // also the only channel of the file: with a readable one beside it, the file would load and
    // this text would become a warning.
    texts.objects.push_back({tdms::objectPath("g", "t"), tw::Index{tdms::DataType::String, 1, std::uint64_t(block.size())}, false, {inc(1)}});
    texts.raw = block;
    // Cut short inside the first segment's metadata, the file has no group to read
    // either, and says where it ended.
    tw::Segment oneChannel;
    oneChannel.objects.push_back(tdmsChannel("g", "c", {inc(1e-3)}, 1));
    oneChannel.raw = tw::values<double>({1});
    // Complete bytes of a loadable file. The cuts are taken from them, and their length is what
    // the message must give as announced by the segment.
    const QByteArray whole = oneChannel.build();
    // A TDMS lead-in is 28 bytes long. A cut at 40 leaves it whole, so the announced length is
    // known and can be named; a cut at 10 falls inside it, so only the number of bytes present can
    // be given. An empty file has no segment that could have ended early.
    const std::vector<Case> cases = {
        {"no groups", noGroups.build(), "Not data exist in this file!"},
        {"cut inside the first metadata", whole.left(40),
         QStringLiteral("Not data exist in this file! The file ended early: it holds 40 of the %1 bytes its last segment announces.")
             .arg(whole.size())},
        {"cut inside the lead-in", whole.left(10),
         "Not data exist in this file! The file ended early: it stops after 10 bytes, inside its last segment."},
        {"empty", QByteArray(), "Not data exist in this file!"},
        {"no rate", noRate.build(), "'wf_increment'"},
        {"zero increment", zeroRate.build(), "float division by zero"},
        {"texts", texts.build(), "channel 't' of group 'g' holds texts, not samples"},
    };
    // Uses try and catch because EXPECT_THROW cannot compare the message. ADD_FAILURE covers the
    // path on which nothing is thrown, which would otherwise pass unnoticed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Tdms_io(write(dir, "f.tdms", c.bytes)).read();
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_THROW(Tdms_io(dir.file("missing.tdms")).read(), IOError);
}

// Missing values at the end of a chunk cost only those values. The load succeeds with channels of
// unequal length, and the loss is reported in words instead of being hidden.
TEST(TdmsReader, ASegmentWhoseDataStopInsideAChunkLoadsWithAWarning)
{
    velmora::test::TempDir dir;
    tw::Segment s;
    s.objects.push_back(tdmsChannel("g", "a", {inc(1e-3)}, 3));
    s.objects.push_back(tdmsChannel("g", "b", {inc(1e-3)}, 3));
    // The two channels announce 3 values each, but only 4 of the 6 are there. Channel a comes
    // first and gets 0, 1 and 2; channel b is left with the single value 3. These lengths are the
    // "1 to 3" of the message.
    s.raw = tw::values<double>({0, 1, 2, 3});
    const QString path = write(dir, "short.tdms", s.build());
    QString shortfall;
    // The optional argument receives the description of what is missing. The read itself still
    // returns the data and does not throw.
    const auto data = Tdms_io(path).read(&shortfall);
    EXPECT_EQ(values((*data)["g"]["a"]), std::vector<double>({0, 1, 2}));
    EXPECT_EQ(values((*data)["g"]["b"]), std::vector<double>({3}));
    EXPECT_EQ(shortfall, "A segment of the file holds fewer values than its channels announce. 1 to 3 samples per channel were read.");
    // The same file through the general import: flag stays true because the data loaded, and the
    // text arrives as a warning and not as an error message.
    const LoadResult r = DataLoad(path).read();
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.warning, shortfall);
    // Whole chunks say nothing.
    s.raw = tw::values<double>({0, 1, 2, 3, 4, 5});
    EXPECT_EQ(DataLoad(write(dir, "whole.tdms", s.build())).read().warning, "");
}

// Checks that fallback keys stay unique when real names sit in their number series, and that the
// values still belong to the right key after many renames.
TEST(TdmsReader, ManyChannelsWithoutUsableNamesEachKeepAKey)
{
    // Channels named by their numbers, with identifier names among them that take a key
    // of the fallback series before or after it is reached.
    velmora::test::TempDir dir;
    tw::Segment s;
    const int n = 3000;
    // Takes suffix 2 before the series starts. Channel "0" then becomes ch0 and "1" becomes ch0_1,
    // while "2" has to skip to ch0_3.
    s.objects.push_back(tdmsChannel("G", "ch0_2", {inc(1e-3)}, 1));
    // All these names are bare numbers, which cannot be keys. After "5" has taken ch0_6, a real
    // ch0_9 is inserted: "6" and "7" take ch0_7 and ch0_8, and "8" skips to ch0_10.
    for (int i = 0; i < n; ++i) {
        s.objects.push_back(tdmsChannel("G", QString::number(i), {inc(1e-3)}, 1));
        if (i == 5)
            s.objects.push_back(tdmsChannel("G", "ch0_9", {inc(1e-3)}, 1));
    }
    // Each channel's single value is its position in the file, so a value read back tells which
    // object it came from. ch0_9 is the eighth object and must hold 7.
    for (int i = 0; i < n + 2; ++i)
        s.raw += tw::values<double>({double(i)});
    const auto data = Tdms_io(write(dir, "n.tdms", s.build())).read();
    const VlmDataSweep &g = (*data)["G"];
    const QStringList keys = g.channels();
    ASSERT_EQ(keys.size(), n + 2);
    EXPECT_EQ(keys.mid(0, 9), QStringList({"ch0_2", "ch0", "ch0_1", "ch0_3", "ch0_4", "ch0_5", "ch0_6", "ch0_9", "ch0_7"}));
    EXPECT_EQ(keys.mid(9, 2), QStringList({"ch0_8", "ch0_10"}));
    // From channel "8" on, the suffix is the number plus 2. The last channel, "2999", therefore
    // becomes ch0_3001, which is n + 1 and also its position in the file.
    EXPECT_EQ(keys.last(), QStringLiteral("ch0_%1").arg(n + 1));   // two numbers were taken
    EXPECT_EQ(values(g[QStringLiteral("ch0_%1").arg(n + 1)]), std::vector<double>({double(n + 1)}));
    EXPECT_EQ(values(g["ch0_9"]), std::vector<double>({7}));
}

// Scaling turns stored counts into physical values from the channel's own properties. A wrong or
// skipped scale would give plausible but false numbers, so the test checks a scaled channel, one
// that is stored scaled already, and one whose scale is incomplete.
TEST(TdmsReader, ScaledChannelsArriveInTheirUnits)
{
    velmora::test::TempDir dir;
    // Builds the property names of scale 1. Their spelling matters, as the reader finds each
    // coefficient by its full name and reports the same name when it is missing.
    auto scale = [](const QString &rest) { return QStringLiteral("NI_Scale[1]_%1").arg(rest); };
    // What an acquisition program writes: int16 counts in one DAQmx raw buffer, scale 0
    // the scaler, scale 1 a polynomial of it into volts.
    const std::vector<tw::Property> volts{
        inc(1e-5),
        tw::propString("NI_UnitDescription", "Volts"),
        tw::propString("NI_Scaling_Status", "unscaled"),
        tw::prop<std::uint32_t>("NI_Number_Of_Scales", tdms::DataType::U32, 2),
        tw::propString(scale("Scale_Type"), "Polynomial"),
        tw::prop<std::int32_t>(scale("Polynomial_Coefficients_Size"), tdms::DataType::I32, 2),
        tw::prop<double>(scale("Polynomial_Coefficients[0]"), tdms::DataType::DoubleFloat, -0.5),
        tw::prop<double>(scale("Polynomial_Coefficients[1]"), tdms::DataType::DoubleFloat, 0.25),
        tw::prop<std::uint32_t>(scale("Polynomial_Input_Source"), tdms::DataType::U32, 0)};
    tw::Segment s;
    // Both channels share one buffer of three rows, each 4 bytes wide. The scalers differ in their
    // byte place within a row, 0 for ai0 and 2 for ai1.
    s.objects.push_back({tdms::objectPath("Dev1", "ai0"), std::nullopt, false, volts, tw::DaqmxIndex{3, {{3, 0, 0, 0}}, {4}}});
    s.objects.push_back({tdms::objectPath("Dev1", "ai1"), std::nullopt, false, volts, tw::DaqmxIndex{3, {{3, 0, 2, 0}}, {4}}});
    // Read row by row this gives ai0 the counts 2, 6, -10 and ai1 the counts 4, 8, 12. The
    // polynomial turns them into 0, 1, -3 and 0.5, 1.5, 2.5.
    s.raw = tw::values<std::int16_t>({2, 4, 6, 8, -10, 12});
    const auto data = Tdms_io(write(dir, "daq.tdms", s.build())).read();
    const VlmDataSweep &g = (*data)["Dev1"];
    // The counts are 16-bit integers, but scaled values have fractions, so the channel must arrive
    // as 64-bit floats.
    EXPECT_EQ(g["ai0"].data().dtype(), DType::Float64);
    EXPECT_EQ(values(g["ai0"]), std::vector<double>({0, 1, -3}));
    EXPECT_EQ(values(g["ai1"]), std::vector<double>({0.5, 1.5, 2.5}));
    EXPECT_EQ(g["ai0"].info().at("unit"), Value("Volts"));

    // Stored scaled already: taken as it is. A scale that cannot be applied fails the
    // import rather than passing counts off as volts.
    std::vector<tw::Property> stored = volts;
    // Entry 2 is the scaling status. With "scaled" the polynomial properties are still there but
    // must not be applied a second time, so 3 and 5 come back unchanged.
    stored[2] = tw::propString("NI_Scaling_Status", "scaled");
    std::vector<tw::Property> broken = volts;
    // Entry 6 is coefficient 0. The size property still announces two coefficients, so the reader
    // has to notice the gap and not take the missing one as 0.
    broken.erase(broken.begin() + 6);
    for (bool fine : {true, false}) {
        tw::Segment one;
        one.objects.push_back({tdms::objectPath("g", "c"), tw::Index{tdms::DataType::I16, 2, 0}, false, fine ? stored : broken});
        one.raw = tw::values<std::int16_t>({3, 5});
        const QString path = write(dir, "one.tdms", one.build());
        if (fine) {
            EXPECT_EQ(values((*Tdms_io(path).read())["g"]["c"]), std::vector<double>({3, 5}));
            continue;
        }
        // This channel is the only one in the file, so its broken scale is thrown as an error. The
        // next test has a readable channel beside the broken one, and there the same kind of fault
        // only leads to a warning.
        try {
            Tdms_io(path).read();
            ADD_FAILURE() << "read";
        } catch (const FormatError &e) {
            EXPECT_EQ(e.message(), "TDMS channel /'g'/'c': NI_Scale[1]_Polynomial_Coefficients[0] is missing");
        }
    }
}

// One unusable scale must not cost the other channels of the file, nor may the unusable channel
// slip through with its raw counts.
TEST(TdmsReader, AChannelWhoseScaleChainBreaksIsLeftOutAndNamed)
{
    velmora::test::TempDir dir;
    // int16 "ai1" names two scales and describes only scale 1, whose input source is
    // the missing scale 0; "ai0" beside it has a linear scale.
    const std::vector<tw::Property> broken{
        inc(1e-5), tw::propString("NI_Scaling_Status", "unscaled"),
        tw::prop<std::uint32_t>("NI_Number_Of_Scales", tdms::DataType::U32, 2),
        tw::propString("NI_Scale[1]_Scale_Type", "Linear"),
        tw::prop<double>("NI_Scale[1]_Linear_Slope", tdms::DataType::DoubleFloat, 2),
        tw::prop<double>("NI_Scale[1]_Linear_Y_Intercept", tdms::DataType::DoubleFloat, 0),
        tw::prop<std::uint32_t>("NI_Scale[1]_Linear_Input_Source", tdms::DataType::U32, 0)};
    // Scale 0 is 0.5 * x + 1, so the counts 2 and 4 become 2 and 3. It names no input source and
    // works on the stored values directly.
    const std::vector<tw::Property> fine{
        inc(1e-5), tw::propString("NI_Scaling_Status", "unscaled"),
        tw::prop<std::uint32_t>("NI_Number_Of_Scales", tdms::DataType::U32, 1),
        tw::propString("NI_Scale[0]_Scale_Type", "Linear"),
        tw::prop<double>("NI_Scale[0]_Linear_Slope", tdms::DataType::DoubleFloat, 0.5),
        tw::prop<double>("NI_Scale[0]_Linear_Y_Intercept", tdms::DataType::DoubleFloat, 1)};
    tw::Segment s;
    s.objects.push_back({tdms::objectPath("Dev1", "ai0"), tw::Index{tdms::DataType::I16, 2, 0}, false, fine});
    s.objects.push_back({tdms::objectPath("Dev1", "ai1"), tw::Index{tdms::DataType::I16, 2, 0}, false, broken});
    // The first two counts are those of ai0, the last two those of ai1. The latter appear nowhere
    // in the result.
    s.raw = tw::values<std::int16_t>({2, 4, 6, 8});
    const QString path = write(dir, "half.tdms", s.build());
    QString shortfall;
    // Passing the argument lets the reader report the channel it left out, with the channel's path
    // and the exact property that was missing.
    const auto data = Tdms_io(path).read(&shortfall);
    const VlmDataSweep &g = (*data)["Dev1"];
    EXPECT_EQ(g.channels(), QStringList{"ai0"});
    EXPECT_EQ(values(g["ai0"]), std::vector<double>({2, 3}));
    EXPECT_EQ(shortfall, "Not loaded: TDMS channel /'Dev1'/'ai1': NI_Scale[0]_Scale_Type is missing");
    // The import loads the file and passes the reason on as its warning.
    const LoadResult r = DataLoad(path).read();
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.warning, shortfall);
}

// A log of an acquisition program often keeps a channel of texts (comments, time texts)
// beside its samples: that channel is left out and named, the others load. It used to
// refuse the whole file, so none of its samples could be read. A channel of complex
// values is left out the same way: its (real, imaginary) pairs used to arrive as
// twice as many samples, real and imaginary parts one after the other.
TEST(TdmsReader, ChannelsOfTextsAndComplexValuesAreLeftOutAndNamed)
{
    velmora::test::TempDir dir;
    // A TDMS text channel stores its strings in one block, whose size in bytes has to be given in
    // the index; two texts alone do not tell how many bytes to step over.
    const QByteArray block = tw::stringBlock({"start", "stop"});
    tw::Segment s;
    s.objects.push_back(tdmsChannel("Run", "Current", {inc(1e-3)}, 2));
    s.objects.push_back({tdms::objectPath("Run", "note"), tw::Index{tdms::DataType::String, 2, std::uint64_t(block.size())}, false, {inc(1e-3)}});
    s.objects.push_back({tdms::objectPath("Run", "fft"), tw::Index{tdms::DataType::ComplexDoubleFloat, 2, 0}, false, {inc(1e-3)}});
    // This text channel has no increment, yet the report names its texts and not a missing rate,
    // so the type is judged before the rate is looked for.
    s.objects.push_back({tdms::objectPath("Notes", "text"), tw::Index{tdms::DataType::String, 2, std::uint64_t(block.size())}, false, {}});
    // The raw parts follow the order of the objects. The complex channel has 2 values, each a pair
    // of doubles, hence the 4 doubles between the two text blocks.
    s.raw = tw::values<double>({1.5, -2.5}) + block + tw::values<double>({1, 2, 3, 4}) + block;
    const QString path = write(dir, "log.tdms", s.build());
    QString shortfall;
    const auto data = Tdms_io(path).read(&shortfall);
    EXPECT_EQ(data->sweeps(), QStringList({"Run", "Notes"}));
    EXPECT_EQ((*data)["Run"].channels(), QStringList{"Current"});
    EXPECT_EQ(values((*data)["Run"]["Current"]), std::vector<double>({1.5, -2.5}));
    // The group stays as an empty sweep although its only channel was left out.
    EXPECT_EQ((*data)["Notes"].chcounts(), 0);
    // One line for each channel left out, in file order, joined by newlines without one at the
    // end.
    EXPECT_EQ(shortfall, "Not loaded: channel 'note' of group 'Run' holds texts, not samples\n"
                         "Not loaded: channel 'fft' of group 'Run' holds complex values, not samples\n"
                         "Not loaded: channel 'text' of group 'Notes' holds texts, not samples");
    const LoadResult r = DataLoad(path).read();
    EXPECT_TRUE(r.flag);
    EXPECT_EQ(r.warning, shortfall);
}

// ---- ABF ---------------------------------------------------------------------------------------

namespace {

// Two channels that reach their gain by different routes. The first divides by 0.0005 * 2 and adds
// 1.5 - 0.25 = 1.25 as its offset. The second has its telegraph gain switched on and divides by
// 0.01 * 4, with no offset.
std::pair<AbfChannel, AbfChannel> abfChannels()
{
    AbfChannel a;
    a.name = "IN 0";
    a.unit = "pA";
    a.scaleFactor = 0.0005f;
    a.signalGain = 2;
    a.instrumentOffset = 1.5f;
    a.signalOffset = 0.25f;
    a.lowpass = 5000;
    AbfChannel v;
    v.name = "Vm";
    v.unit = "mV";
    v.scaleFactor = 0.01f;
    v.telegraph = true;
    v.telegraphGain = 4;
    v.lowpass = 2000;
    return {a, v};
}

} // namespace

TEST(Abf, GapFreeAndEpisodicInBothVersions)
{
    // Reference values: neo's AxonIO read the same files.
    const std::vector<double> in0 = {31.767576217651367, 92.80272674560547, -151.337890625};
    // Worked from the counts below: on IN 0 one count is 0.30517578125 pA, so 100 counts plus the
    // offset of 1.25 give 31.7675781 within float precision. On Vm one count is 0.00762939453125
    // mV, so -200 counts give -1.52587890625.
    const std::vector<double> vm = {-1.52587890625, 3.0517578125, 4.57763671875};
    velmora::test::TempDir dir;
    const auto [a, v] = abfChannels();
    Abf1 g1;
    g1.channels = {a, v};
    // Interleaved by channel: IN 0 gets 100, 300 and -500, Vm gets -200, 400 and 600.
    g1.raw = {100, -200, 300, 400, -500, 600};
    Abf2 g2;
    g2.channels = {a, v};
    g2.raw = g1.raw;
    // Both versions of the format describe the same recording and must give the same result,
    // although their headers are laid out differently.
    for (const auto &[name, bytes] : {std::pair{"v1", g1.build()}, std::pair{"v2", g2.build()}}) {
        SCOPED_TRACE(name);
        const auto data = Abf_io(write(dir, QString::fromLatin1(name) + ".abf", bytes)).read();
        ASSERT_EQ(data->sweeps(), QStringList({"sweep0"}));
        const VlmDataSweep &s = (*data)["sweep0"];
        // The space in "IN 0" is removed to make the key.
        EXPECT_EQ(s.channels(), QStringList({"IN0", "Vm"}));
        const std::vector<double> got = values(s["IN0"]);
        for (size_t i = 0; i < in0.size(); ++i) {
            // Compared within a few units of float precision, because the scale factors are 32-bit
            // floats and their rounding shows in the last digits.
            EXPECT_FLOAT_EQ(got[i], in0[i]);
            EXPECT_FLOAT_EQ(values(s["Vm"])[i], vm[i]);
        }
        EXPECT_EQ(s["IN0"].unit(), "pA");
        EXPECT_EQ(s["Vm"].unit(), "mV");
        EXPECT_EQ(s["IN0"].info().at("fs"), Value(100000));
        EXPECT_EQ(s["IN0"].lowpassfilter(), Value(5000.0));
        // Padded to eight digits here, unlike the date of an xdat file, and the time is padded as
        // well.
        EXPECT_EQ(data->fileinfo().at("filedate"), Value(20240314));
        EXPECT_EQ(data->fileinfo().at("filetime"), Value("09:05:07"));
    }
    Abf1 e1 = g1;
    e1.mode = 5;
    e1.perEpisode = 4;
    e1.episodes = 2;
    e1.raw = {1, 2, 3, 4, 5, 6, 7, 8};
    Abf2 e2 = g2;
    e2.mode = 5;
    // The episode length counts the samples of all channels together: 4 samples over two channels
    // are 2 per channel and episode.
    e2.perEpisode = 4;
    e2.episodes = 2;
    e2.raw = e1.raw;
    for (const auto &[name, bytes] : {std::pair{"e1", e1.build()}, std::pair{"e2", e2.build()}}) {
        SCOPED_TRACE(name);
        const auto data = Abf_io(write(dir, QString::fromLatin1(name) + ".abf", bytes)).read();
        ASSERT_EQ(data->sweeps(), QStringList({"sweep0", "sweep1"}));
        // The second episode holds the counts 5 to 8. IN 0 starts with 5: 5 * 0.30517578125 + 1.25
        // = 2.77587890625. The second value of Vm is 8, which gives 0.06103515625.
        EXPECT_FLOAT_EQ(values((*data)["sweep1"]["IN0"])[0], 2.77587890625);
        EXPECT_FLOAT_EQ(values((*data)["sweep1"]["Vm"])[1], 0.06103515625);
    }
    Abf2 f = g2;
    f.floats = true;
    f.raw.clear();
    f.rawFloats = {1.5f, 2.5f};
    // Samples stored as floats are in their units already. Vm gives back 2.5 as written; applying
    // the gain would have changed it.
    EXPECT_EQ(values((*Abf_io(write(dir, "f.abf", f.build())).read())["sweep0"]["Vm"]), std::vector<double>({2.5}));
}

// Each case breaks one header field or one relation between fields. All must end in a FormatError,
// so that no damaged header leads to a read outside the file, a division by zero or silently
// missing samples.
TEST(Abf, HeaderFieldsOutsideTheirTables)
{
    velmora::test::TempDir dir;
    const auto [a, v] = abfChannels();
    // Two channels and four samples, made anew for each case, so that no change carries over to
    // the next.
    auto base = [&] {
        Abf1 g;
        g.channels = {a, v};
        g.raw = {1, 2, 3, 4};
        return g;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    auto add = [&](const char *what, auto change) {
        Abf1 g = base();
        change(g);
        cases.push_back({what, g.build()});
    };
    add("variable-length events", [](Abf1 &g) { g.mode = 1; });
    add("unknown mode", [](Abf1 &g) { g.mode = 9; });
    add("zero interval", [](Abf1 &g) { g.interval = 0; });
    add("zero resolution", [](Abf1 &g) { g.resolution = 0; });
    add("zero gain", [](Abf1 &g) { g.channels[0].signalGain = 0; });
    // Three samples cannot be shared evenly between two channels.
    add("episode length not fitting", [](Abf1 &g) {
        g.mode = 5;
        g.perEpisode = 3;
    });
    add("no channels", [](Abf1 &g) { g.channels.clear(); });
    // Episodes that the samples do not fill: none of them would be loaded, or the
    // samples past the last whole one, or the episodes the header counts beyond them,
    // would be lost without a word.
    add("data shorter than one episode", [](Abf1 &g) {
        g.mode = 5;
        g.perEpisode = 8;
    });
    // Six samples make one whole episode of 4 and leave 2 over, which would otherwise be dropped.
    add("samples past the last whole episode", [](Abf1 &g) {
        g.mode = 5;
        g.perEpisode = 4;
        g.raw = {1, 2, 3, 4, 5, 6};
    });
    // Four samples at 2 an episode are two episodes, one less than the header's three. The next
    // case is the opposite, two in the data against one in the header.
    add("fewer episodes than the header counts", [](Abf1 &g) {
        g.mode = 4;
        g.perEpisode = 2;
        g.episodes = 3;
    });
    add("more episodes than the header counts", [](Abf1 &g) {
        g.mode = 2;
        g.perEpisode = 2;
        g.episodes = 1;
    });
    {
        // These cases overwrite bytes at fixed offsets of the built file, for values that the
        // description cannot express. The bytes are built again before each patch, so the faults
        // do not add up.
        QByteArray b = base().build();
        put<std::int32_t>(b, 10, 1 << 30);   // far more samples than the file holds
        cases.push_back({"count beyond the file", b});
        b = base().build();
        put<std::int16_t>(b, 410, 40);   // sampling sequence names no channel
        cases.push_back({"sequence", b});
        b = base().build();
        put<std::int16_t>(b, 100, 7);
        cases.push_back({"data format", b});
        b = base().build();
        put<std::int32_t>(b, 40, -3);
        cases.push_back({"data pointer", b});
    }
    cases.push_back({"signature", "ABFX" + QByteArray(600, '\0')});
    // The exact type matters here: an out-of-range access or a general error would not pass.
    for (const Case &c : cases)
        EXPECT_THROW(Abf_io(write(dir, "bad.abf", c.bytes)).read(), FormatError) << c.what;
}

// ---- SPE ---------------------------------------------------------------------------------------

TEST(SpeHeaderReading, Version2Fields)
{
    // The default description is 3 pixels wide, 1 high and 2 frames long with 2 bytes a sample,
    // hence 3 * 2 * 2 bytes of data.
    Spe s;
    s.data = QByteArray(3 * 2 * 2, '\0');
    const QByteArray file = s.build();
    // A view, not a copy: the byte array must stay alive and unchanged as long as the view is
    // used.
    const auto b = std::as_bytes(std::span(file.constData(), size_t(file.size())));
    const SpeHeader h = fetchData(b);
    EXPECT_EQ(h.np_type, DType::UInt16);
    EXPECT_EQ(h.itemsize, 2);
    EXPECT_EQ(h.Count, 3);
    EXPECT_EQ(h.Version, Value(2.5));
    EXPECT_EQ(h.Frame, Value(2));
    EXPECT_EQ(h.Date, Value("2019-03-05"));
    EXPECT_EQ(h.Time, Value("14:30:05"));
    EXPECT_EQ(h.ExpTime, Value(1.5));
    EXPECT_EQ(h.Grating, Value(1200.0));
    EXPECT_EQ(h.BG, Value(1));
    EXPECT_EQ(h.Laser, Value(632.8));
    // Version 2 stores the first and the last wavelength only. The three columns are spread evenly
    // between 500 and 600, in steps of 50.
    EXPECT_EQ(h.Wavedata, List({500.0, 550.0, 600.0}));

    struct Case {
        const char *what;
        Spe spe;
        bool ok;
    };
    auto with = [](auto f) {
        Spe x;
        f(x);
        return x;
    };
    // A frame of 1 x 1 is refused by fetchData, whereas SpeFile loads one in a later test. The
    // last case has 65535 * 65535 = 4294836225 pixels, more than 32 bits can count with a sign, so
    // the size check must be done in a wider type.
    for (const Case &c : std::vector<Case>{
             {"month in capitals", with([](Spe &x) { x.date = "05MAR2019"; }), true},
             {"1 x 1 frame", with([](Spe &x) { x.width = 1; }), false},
             {"type code 9", with([](Spe &x) { x.datatype = 9; }), false},
             {"negative type code", with([](Spe &x) { x.datatype = -1; }), false},
             {"zero width", with([](Spe &x) { x.width = 0; }), true},
             {"frame larger than the file", with([](Spe &x) {
                  x.width = 65535;
                  x.height = 65535;
              }),
              false},
         }) {
        SCOPED_TRACE(c.what);
        const QByteArray f = c.spe.build();
        const auto span = std::as_bytes(std::span(f.constData(), size_t(f.size())));
        if (c.ok) {
            EXPECT_NO_THROW(fetchData(span));
        } else {
            EXPECT_THROW(fetchData(span), Error);
        }
    }
    Spe caps;
    caps.date = "05MAR2019";
    const QByteArray cf = caps.build();
    // The month in capitals is not recognized, which gives month 00 and not a failure. Day and
    // year are still taken.
    EXPECT_EQ(fetchData(std::as_bytes(std::span(cf.constData(), size_t(cf.size())))).Date, Value("2019-00-05"));
    EXPECT_EQ(to_np_type(4), std::nullopt);
    EXPECT_EQ(spe_itemsize(7), 8);
    // Rounds by the exact binary value, with true halves going to the even digit, as Python's
    // round does. 0.125 is an exact half and goes to 0.12; the double nearest to 500.135 lies just
    // below it and goes to 500.13.
    EXPECT_EQ(pyround(0.125, 2), 0.12);
    EXPECT_EQ(pyround(500.135, 2), 500.13);
    EXPECT_EQ(pyround(double(2.96f), 1), 3.0);
    EXPECT_THROW(fetchData(std::as_bytes(std::span("short", 5))), ValueError);
}

// The footer of a version 3 file is found as the text after the last newline, and its values are
// cut out of that line as text. Sample bytes that happen to be newlines must not disturb this.
TEST(SpeFooterReading, ValuesCutFromTheLastLine)
{
    Spe s;
    s.version = 3.0f;
    s.data = QByteArray(3 * 2 * 2, '\n');   // newline bytes in the data: the footer is still the last line
    s.footer = speFooter();
    const QByteArray file = s.build();
    const auto b = std::as_bytes(std::span(file.constData(), size_t(file.size())));
    const SpeFooter f = openXMLline(b);
    EXPECT_EQ(f.Version, "3.0");
    EXPECT_EQ(f.Frame, "12");
    EXPECT_EQ(f.Width, "2");
    EXPECT_EQ(f.Height, "1");
    EXPECT_EQ(f.Laser, "785");
    EXPECT_EQ(f.Date, "2021-05-06");
    EXPECT_EQ(f.Time, "07:08:09");
    // A whole number of seconds, unlike most other footer values, which stay text.
    EXPECT_EQ(f.ExpTime, 1);
    EXPECT_EQ(f.CWL, "820.5");
    EXPECT_EQ(f.BG, "True");
    EXPECT_EQ(f.Grating, "[500nm,1200]");
    // The wavelengths are kept twice: as the file's own digits, and as numbers rounded to two
    // decimals.
    EXPECT_EQ(f.Wavedata, QStringList({"500.123", "500.456"}));
    EXPECT_EQ(f.WavedataRound, std::vector<double>({500.12, 500.46}));
    const SpeHeader h = fetchData(b);
    EXPECT_EQ(h.Version, Value("3.0"));
    EXPECT_EQ(h.Count, 3);   // from the binary header, whatever the footer says
    EXPECT_EQ(h.ExpTime, Value(1));

    // Puts a footer after one line of other data and parses it. The bytes are local to the lambda,
    // so the result can be used afterwards only because it holds its own strings.
    auto footer = [](int width, const QByteArray &waves, const QByteArray &exposure) {
        const QByteArray line = "data\n" + speFooter(width, waves, exposure);
        return openXMLline(std::as_bytes(std::span(line.constData(), size_t(line.size()))));
    };
    // The width decides how many wavelengths are taken. A width of 3 with two values repeats the
    // last one, and an exposure of 500 gives 0 and not a half.
    EXPECT_EQ(footer(3, "500.123,500.456", "500").Wavedata, QStringList({"500.123", "500.456", "500.456"}));
    EXPECT_EQ(footer(3, "500.123,500.456", "500").ExpTime, 0);
    // With width 0 no value is looked at, so the unusable "x" does no harm. With width 2 the "abc"
    // is reached and refused.
    EXPECT_TRUE(footer(0, "x", "1").Wavedata.isEmpty());
    EXPECT_THROW(footer(2, "500,abc", "1"), ValueError);
    EXPECT_THROW(footer(2, "500,501", "inf"), ValueError);
    // A width of over a billion must be refused before a list of that length is built by repeating
    // the last value.
    EXPECT_THROW(footer(1 << 30, "500", "1"), ValueError);
    // A long list is walked value by value to its end, its last value repeated past it.
    QByteArray waves;
    // The values run from 400.000 to 499.999 in steps of 0.001, so index 50000 is 450. The width
    // is two more than the list, and both extra entries must repeat 499.999.
    const int n = 100000;
    for (int i = 0; i < n; ++i)
        waves += (i ? "," : "") + QByteArray::number(400 + i * 0.001, 'f', 3);
    const SpeFooter longList = footer(n + 2, waves, "1");
    ASSERT_EQ(longList.Wavedata.size(), n + 2);
    EXPECT_EQ(longList.Wavedata[1], "400.001");
    EXPECT_EQ(longList.Wavedata[n - 1], "499.999");
    EXPECT_EQ(longList.Wavedata[n + 1], "499.999");
    EXPECT_EQ(longList.WavedataRound[n / 2], 450.0);
    const QByteArray none = "no footer here";
    // Text without the expected elements is a ValueError. No bytes at all is an IndexError,
    // because there is no last line to take.
    EXPECT_THROW(openXMLline(std::as_bytes(std::span(none.constData(), size_t(none.size())))), ValueError);
    EXPECT_THROW(openXMLline(std::span<const std::byte>()), IndexError);
    // Follows the way Python prints bytes: double quotes when the bytes hold a single quote and no
    // double one, else single quotes with the inner single quote escaped. Backslash, newline and
    // bytes outside printable ASCII are escaped.
    EXPECT_EQ(bytesRepr(std::as_bytes(std::span("a'b\\\n\x01\xff", 7))), "b\"a'b\\\\\\n\\x01\\xff\"");
    EXPECT_EQ(bytesRepr(std::as_bytes(std::span("'\"", 2))), "b'\\'\"'");
}

// Given a path, openXMLline also writes every line of the file in printed form to Vog_new.txt in
// the current folder. The test moves into its own folder so that the dump lands there.
TEST(SpeFooterReading, TheConverterLeavesTheFooterDumpInTheWorkingFolder)
{
    velmora::test::TempDir dir;
    // The working folder belongs to the whole process, so it is put back at the end; later tests
    // would otherwise run inside this one's folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Spe s;
    s.version = 3.0f;
    s.data = QByteArray(3 * 2 * 2, '\n');   // twelve newline bytes: twelve lines before the footer
    s.footer = speFooter();
    const QByteArray file = s.build();
    const QString path = write(dir, "run.spe", file);
    auto dumpLines = [&dir] { return QString::fromLatin1(velmora::test::readBytes(dir.file("Vog_new.txt"))).split(u'\n'); };
    EXPECT_EQ(openXMLline(path).Frame, "12");
    QStringList lines = dumpLines();
    // Splitting text that ends with a newline leaves one empty piece at the end, which is taken
    // off so that only real lines are counted.
    ASSERT_EQ(lines.takeLast(), QString());   // every line ends with a newline
    // The header bytes may hold newlines as well, so the expected count comes from the whole file.
    // The footer has no newline of its own and adds the one extra line.
    EXPECT_EQ(lines.size(), file.count('\n') + 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        EXPECT_TRUE(l.startsWith("b'") || l.startsWith("b\"")) << l.toStdString();
        // Each line but the last shows its own newline byte as a backslash and n.
        if (i + 1 < lines.size()) {
            // Dropping the closing quote leaves the two characters of the escaped newline at the
            // end. The footer is exempt, as no newline byte follows it.
            EXPECT_TRUE(l.chopped(1).endsWith("\\n")) << l.toStdString();
        }
    }
    EXPECT_TRUE(lines.last().contains("<SpeFormat"));

    // fetchData of a version 3 file leaves it too; an empty file leaves an empty dump.
    QFile::remove(dir.file("Vog_new.txt"));
    // The earlier dump was removed first, so a file found afterwards can only come from this call.
    EXPECT_EQ(fetchData(path).Frame, Value("12"));
    EXPECT_TRUE(QFile::exists(dir.file("Vog_new.txt")));
    const QString empty = write(dir, "empty.spe", QByteArray());
    // The dump is written before the missing last line raises the error, so the old contents are
    // gone even though the call fails.
    EXPECT_THROW(openXMLline(empty), IndexError);
    EXPECT_EQ(velmora::test::readBytes(dir.file("Vog_new.txt")), QByteArray());
    QDir::setCurrent(before);
}

// SpeFile reads the same formats as the functions above, but has to work from the file alone and
// leave no dump behind. The working folder is moved so that a stray dump would be seen by the
// check at the end.
TEST(SpeFile, FramesRegionsAndWavelengthsFromTheFileAlone)
{
    velmora::test::TempDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Spe s;
    // Two frames of three samples each: frame0 holds 1, 2, 3 and frame1 holds 4, 5, 6.
    std::vector<std::uint16_t> samples = {1, 2, 3, 4, 5, 6};
    s.data = QByteArray(reinterpret_cast<const char *>(samples.data()), 12);
    const auto v2 = SpeFile(write(dir, "a.spe", s.build())).read();
    EXPECT_EQ(v2->frames(), QStringList({"frame0", "frame1"}));
    const VlmROI &roi = (*v2)["frame1"]["roi0"];
    // The shape is rows first, {1, 3}, while the sensor size below is width first, {3, 1}.
    EXPECT_EQ(roi.dim(), NdArray::Shape({1, 3}));
    EXPECT_EQ(roi.data().dtype(), DType::UInt16);
    EXPECT_EQ(roi.data().toDoubleVector(), std::vector<double>({4, 5, 6}));
    EXPECT_EQ(roi.wavelength().toDoubleVector(), std::vector<double>({500, 550, 600}));
    EXPECT_EQ(v2->sensorsize(), Value(List{3, 1}));
    EXPECT_EQ(v2->fileinfo().at("Date"), Value("2019-03-05"));

    Spe s3 = s;
    s3.version = 3.0f;
    // The binary header has to match the footer from here on: 2 pixels in 1 frame with 2 bytes
    // each are the 4 bytes of data.
    s3.width = 2;
    s3.frames = 1;
    s3.data = QByteArray(4, '\0');
    s3.footer = speFooter(2, "500.123,500.456", "1500", 1);
    const auto v3 = SpeFile(write(dir, "b.SPE", s3.build())).read();
    EXPECT_EQ(v3->frames(), QStringList({"frame0"}));
    // The wavelengths keep all their digits here, not the two decimals of the footer's rounded
    // list.
    EXPECT_EQ(v3->wavelength()->toDoubleVector(), std::vector<double>({500.123, 500.456}));
    EXPECT_EQ(v3->fileinfo().at("Version"), Value("3.0"));
    // A footer announcing more frames than the file holds.
    s3.footer = speFooter();
    EXPECT_THROW(SpeFile(write(dir, "c.spe", s3.build())).read(), ValueError);

    // Frames followed by their metadata (an 8-byte time stamp each): frame k starts
    // k strides after the first, as the footer's frame block says, and holds the frame's
    // own samples, not its predecessor's time stamp.
    s3.frames = 3;
    s3.data.clear();
    for (std::uint16_t k = 0; k < 3; ++k) {
        const std::uint16_t px[2] = {std::uint16_t(100 * k + 1), std::uint16_t(100 * k + 2)};
        s3.data.append(reinterpret_cast<const char *>(px), 4);
        // No byte of the stamp is zero, and its values differ from all the pixels, so a frame read
        // from the wrong place cannot pass by chance.
        const std::int64_t stamp = 0x0102030405060708LL + k;
        s3.data.append(reinterpret_cast<const char *>(&stamp), 8);
    }
    // A frame takes 4 bytes of pixels and 8 of stamp, hence a stride of 12. Ignoring the stride
    // would start frame1 at byte 4, inside the first stamp.
    s3.footer = speFooter(2, "500.123,500.456", "1500", 3, "size=\"4\" stride=\"12\"");
    const auto meta = SpeFile(write(dir, "d.spe", s3.build())).read();
    ASSERT_EQ(meta->frames(), QStringList({"frame0", "frame1", "frame2"}));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ((*meta)[QStringLiteral("frame%1").arg(k)]["roi0"].data().toDoubleVector(),
                  std::vector<double>({100.0 * k + 1, 100.0 * k + 2}))
            << "frame " << k;
    // The last frame needs its samples, not its metadata: two strides and one frame.
    s3.data.chop(8);
    const auto lastCut = SpeFile(write(dir, "e.spe", s3.build())).read();
    EXPECT_EQ((*lastCut)["frame2"]["roi0"].data().toDoubleVector(), std::vector<double>({201, 202}));
    s3.data.chop(1);
    EXPECT_THROW(SpeFile(write(dir, "f.spe", s3.build())).read(), ValueError);
    EXPECT_FALSE(QFile::exists(dir.file("Vog_new.txt")));
    QDir::setCurrent(before);
}

// A version 2 frame of several rows has one wavelength per column, from the header's
// first to its last wavelength, as a frame of one row has; a frame of one pixel loads.
TEST(SpeFile, Version2WavelengthsSpanTheColumnsOfAFrameOfSeveralRows)
{
    velmora::test::TempDir dir;
    struct Case {
        std::uint16_t width, height;
        std::vector<double> wavelengths;
    };
    // The step is the range divided by the columns less one: 100 / 4 = 25 for a width of 5,
    // whatever the height. Counting all 20 pixels of the 5 x 4 frame would give the wrong step and
    // too many values. A single column gets the first wavelength.
    const Case cases[] = {
        {3, 1, {500, 550, 600}},
        {3, 2, {500, 550, 600}},
        {5, 4, {500, 525, 550, 575, 600}},
        {1, 3, {500}},
        {1, 1, {500}},   // a single pixel: no division by the width x height less one
    };
    for (const Case &c : cases) {
        Spe s;
        s.width = c.width;
        s.height = c.height;
        s.frames = 1;
        s.data = QByteArray(2 * c.width * c.height, '\1');
        const auto data = SpeFile(write(dir, "a.spe", s.build())).read();
        const VlmROI &roi = (*data)["frame0"]["roi0"];
        EXPECT_EQ(roi.dim(), NdArray::Shape({c.height, c.width}));
        // The wavelengths are held by the file object and by each region; both have to follow the
        // columns.
        EXPECT_EQ(data->wavelength()->toDoubleVector(), c.wavelengths) << c.width << " x " << c.height;
        EXPECT_EQ(roi.wavelength().toDoubleVector(), c.wavelengths) << c.width << " x " << c.height;
    }
}

// A version 3 file cut short before its footer says so, where every value cut from the
// missing footer was empty and the load failed on reading '' as a number.
TEST(SpeFile, AVersion3FileWithoutItsFooterSaysSo)
{
    velmora::test::TempDir dir;
    Spe s;
    s.version = 3.0f;
    s.width = 2;
    s.frames = 1;
    s.data = QByteArray(4, '\0');
    s.footer = speFooter(2, "500.123,500.456", "1500", 1);
    const QByteArray whole = s.build();
    // Three cuts: exactly before the footer, 5 bytes into it, and after the 4100 bytes of the SPE
    // header, where the samples are gone too. All three must give the same explanation.
    for (const qsizetype keep : {whole.size() - s.footer.size(), whole.size() - s.footer.size() + 5, qsizetype(4100)}) {
        const LoadResult r = DataLoad(write(dir, "cut.spe", whole.left(keep))).read();
        EXPECT_FALSE(r.flag) << keep;
        EXPECT_EQ(r.msg, "error:the SPE 3 file has no XML footer after its frames (it may have been cut short)") << keep;
    }
    // The uncut file loads, so the failures above come from the cut and not from the way the file
    // was built.
    EXPECT_TRUE(DataLoad(write(dir, "whole.spe", whole)).read().flag);
}

// A version 3 file of a camera without a spectrograph's calibration lists no
// wavelengths: it is refused in those words, where the empty list failed with "could
// not convert string to float: ''".
TEST(SpeFile, AVersion3FileWithoutWavelengthsSaysSo)
{
    velmora::test::TempDir dir;
    Spe s;
    s.version = 3.0f;
    s.width = 2;
    s.frames = 1;
    s.data = QByteArray(4, '\0');
    s.footer = speFooter(2, "500.123,500.456", "1500", 1);
    // The closing tag is 15 characters long, so the range covers the whole calibration element
    // with both of its tags. The check on the start catches a footer without that element, for
    // which indexOf gives -1.
    const qsizetype from = s.footer.indexOf("<Calibrations>"), to = s.footer.indexOf("</Calibrations>") + 15;
    ASSERT_GT(from, 0);
    s.footer.remove(from, to - from);
    const LoadResult r = DataLoad(write(dir, "image.spe", s.build())).read();
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(r.msg, "error:the SPE 3 file gives no wavelengths of its columns (its footer has no wavelength calibration)");
    // A list that is there but damaged keeps the conversion's own words.
    s.footer = speFooter(2, ",500.456", "1500", 1);
    EXPECT_EQ(DataLoad(write(dir, "damaged.spe", s.build())).read().msg, "error:could not convert string to float: ''");
}

// ---- files cut short while they are read --------------------------------------------------

// The readers that copy their samples out of the mapping (xdat, ABF, SPE) read
// through mapInput and readMapped: a file cut short under them gives an IOError
// naming the change, not samples of zeros, nor a failure of the format the zeros
// made up.
TEST(MappedInput, AFileCutShortWhileItIsReadIsRefused)
{
    velmora::test::TempDir dir;
    const QString path = write(dir, "cut.bin", QByteArray(3 * 4096, 'x'));
    const QString changedMessage = path + " changed while it was read";
    struct Case {
        const char *name;
        bool cut;
        bool fails;                  // the read itself throws
        const char *message;         // what the caller sees; null: the read's result
    };
    // "changed" stands for the full message, which contains the path and is put in at the
    // comparison. The last row is the important one: the reader's own FormatError must give way to
    // the message about the change, because it may have been caused by the zeros.
    const Case cases[] = {
        {"unchanged, read succeeds", false, false, nullptr},
        {"unchanged, read fails", false, true, "not a file of this format"},
        {"cut, read succeeds", true, false, "changed"},
        {"cut, read fails", true, true, "changed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the cases that cut leave 100 bytes behind.
        write(dir, "cut.bin", QByteArray(3 * 4096, 'x'));
        const auto file = mapInput(path);
        const auto read = [&] {
            const std::span<const std::byte> bytes = file->bytes();
            // The cut comes after the mapping was made and before its last byte is touched. That
            // byte is at 12287, two pages past the new end, so reading it reaches a page the file
            // no longer has.
            if (c.cut) {
                EXPECT_TRUE(QFile::resize(path, 100));
            }
            const int last = std::to_integer<int>(bytes.back());
            if (c.fails)
                throw FormatError(QStringLiteral("not a file of this format"));
            return last;
        };
        if (!c.message) {
            // On an unchanged file readMapped hands back exactly what the callback returned.
            EXPECT_EQ(readMapped(*file, read), 'x');
            continue;
        }
        try {
            readMapped(*file, read);
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message) == "changed" ? changedMessage : QString::fromLatin1(c.message));
        }
    }
    // A file that cannot be opened gives the readers' message.
    try {
        mapInput(dir.file("missing.abf"));
        ADD_FAILURE() << "no error";
    } catch (const IOError &e) {
        EXPECT_EQ(e.message(), openError(dir.file("missing.abf")).message());
    }
}

// Another program cuts a file short while a reader that copies its samples out of
// the mapping reads it, at several moments: the read either gives every sample as
// written or fails with an error; it never ends the process with SIGBUS, nor hands
// back zeros as samples.
TEST(MappedReaders, AFileCutShortWhileItIsReadDoesNotEndTheProcess)
{
    velmora::test::TempDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        std::function<std::vector<double>(const QString &)> read;   // every sample read
        size_t count;
        double value;   // of every sample
    };
    std::vector<Case> cases;
    {
        Xdat x;
        // Large enough that the copying takes a while, so that some of the delays below can fall
        // in the middle of it.
        x.samples.assign(size_t(1) << 22, 1.5f);   // 16 MiB
        cases.push_back({"xdat", x.build(), [](const QString &path) {
                             const auto data = Xdat_io(path).read();
                             const VlmDataSweep &s = (*data)["sweep0"];
                             std::vector<double> v = values(s["Current"]);
                             const std::vector<double> u = values(s["Voltage"]);
                             // The two channels are put one after the other. Their order does not
                             // matter, as all samples are equal and only their number and value
                             // are checked.
                             v.insert(v.end(), u.begin(), u.end());
                             return v;
                         }, size_t(1) << 22, 1.5});
    }
    {
        const auto abf = [](const QString &path) { return values((*Abf_io(path).read())["sweep0"]["IN0"]); };
        Abf2 g;
        g.channels = {abfChannels().first};
        // Read first as a small file, to learn what a count of 1000 becomes after scaling. A count
        // of 0 becomes the channel's offset of 1.25 and not 0, so the two results must differ for
        // lost samples to be noticed.
        g.raw = {1000, 0};
        const std::vector<double> reference = abf(write(dir, "ref.abf", g.build()));
        ASSERT_NE(reference[0], reference[1]);   // zeros would show
        g.raw.assign(size_t(1) << 23, 1000);   // 16 MiB
        cases.push_back({"ABF", g.build(), abf, size_t(1) << 23, reference[0]});
    }
    {
        Spe s;
        s.width = 4096;
        s.height = 512;
        s.frames = 4;   // 16 MiB
        const std::vector<std::uint16_t> samples(size_t(4096) * 512 * 4, 7);
        s.data = QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2));
        cases.push_back({"SPE", s.build(), [](const QString &path) {
                             const auto data = SpeFile(path).read();
                             std::vector<double> v;
                             for (const QString &frame : data->frames()) {
                                 const std::vector<double> f = (*data)[frame]["roi0"].data().toDoubleVector();
                                 v.insert(v.end(), f.begin(), f.end());
                             }
                             return v;
                         }, samples.size(), 7.0});
    }
    for (const Case &c : cases) {
        // The delays range from before the file is opened to after a fast read has ended. Which
        // stage each one hits depends on the machine, so the checks accept every permitted
        // outcome.
        for (const int delayUs : {0, 200, 1000, 3000, 10000, 30000}) {
            SCOPED_TRACE(std::string(c.name) + " cut after " + std::to_string(delayUs) + " us");
            const QString path = write(dir, QStringLiteral("long.bin"), c.bytes);
            // The thread uses the path by reference and therefore has to be joined within this
            // round.
            std::thread cutter([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
                EXPECT_TRUE(QFile::resize(path, 8192));
            });
            // Stays empty when the read was refused, which keeps a refusal apart from a read that
            // returned no samples.
            std::optional<std::vector<double>> got;
            try {
                got = c.read(path);
            } catch (const Error &) {
                // refused: the file was short when opened, or changed while it was read
            }
            // After the join the file has its final length, so the second read below sees a file
            // that no longer changes.
            cutter.join();
            if (!got) continue;
            // On a busy machine the cut can come before the reader opens the file: an
            // xdat file, whose length gives its sample count, is then read whole as the
            // shorter file it has become.
            if (got->size() != c.count) {
                // For xdat, 8192 bytes less the 96 of the header leave 1012 pairs. A shorter
                // result is accepted only if reading the shortened file again gives the same.
                EXPECT_EQ(*got, c.read(path));
            }
            // Every sample must have the written value; a single zero from a lost page makes the
            // count fall short.
            EXPECT_EQ(size_t(std::count(got->begin(), got->end(), c.value)), got->size());
        }
    }
}

// Another program cuts a file short, empties it, writes other bytes over it or
// extends it right after a reader that maps it has mapped it, before a byte of it
// is read: every such read ends in the error that the file changed while it was
// read, whatever the changed bytes made of the header or the samples (no samples of
// zeros, no failure of the format, no other exception).
TEST(MappedReaders, AFileChangedRightAfterItIsMappedSaysSo)
{
    velmora::test::TempDir dir;
    struct Reader {
        const char *name;
        QByteArray bytes;
        std::function<void(const QString &)> read;
    };
    std::vector<Reader> readers;
    {
        Xdat x;
        x.samples.assign(size_t(1) << 14, 1.5f);
        readers.push_back({"xdat", x.build(), [](const QString &path) { Xdat_io(path).read(); }});
    }
    {
        Abf1 a;
        a.raw.assign(size_t(1) << 15, 1000);
        readers.push_back({"ABF 1", a.build(), [](const QString &path) { Abf_io(path).read(); }});
        Abf2 b;
        b.raw.assign(size_t(1) << 15, 1000);
        readers.push_back({"ABF 2", b.build(), [](const QString &path) { Abf_io(path).read(); }});
    }
    {
        Spe s;
        s.width = 256;
        s.height = 32;
        s.frames = 4;
        s.data = QByteArray(256 * 32 * 4 * 2, '\x07');
        readers.push_back({"SPE", s.build(), [](const QString &path) { SpeFile(path).read(); }});
    }
    readers.push_back({"raw samples", QByteArray(1 << 16, '\x11'), [](const QString &path) { PureData_io(path).read(); }});
    // The changes differ in what gives them away. Cutting, emptying and extending alter the
    // length; the two kinds of overwriting keep it, so only the modification time can show them.
    // Extending leaves the bytes already there as they were, and is still refused.
    const struct {
        const char *name;
        std::function<void(QFile &, const QByteArray &)> change;
    } changes[] = {
        {"cut short", [](QFile &f, const QByteArray &b) { ASSERT_TRUE(f.resize(b.size() / 2)); }},
        {"emptied", [](QFile &f, const QByteArray &) { ASSERT_TRUE(f.resize(0)); }},
        {"written over", [](QFile &f, const QByteArray &b) {
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(b.size(), '\x7f'));
         }},
        {"written over at its start", [](QFile &f, const QByteArray &) {
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(2048, '\xff'));
         }},
        {"extended", [](QFile &f, const QByteArray &) {
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(QByteArray(4096, '\x22'));
         }},
    };
    for (const Reader &r : readers) {
        const QString path = dir.file(QStringLiteral("changing.bin"));
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(r.name) + ", " + c.name);
            write(dir, QStringLiteral("changing.bin"), r.bytes);
            {
                // An hour old, so that a write in place shows in its time.
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            }
            // The unchanged file must load before the hook is set, which proves that any later
            // error comes from the change.
            ASSERT_NO_THROW(r.read(path));
            int changed = 0;
            // The hook is global and sees every mapping, so other paths are ignored. The counter
            // lets the change happen once only, but goes on counting further mappings of this
            // path, so the check for 1 below also demands that a read maps the file a single time.
            velmora::detail::setAfterMapping([&](const QString &mapped) {
                if (mapped != path || changed++)
                    return;
                QFile f(path);
                c.change(f, r.bytes);
            });
            // The outcome is kept as text, so that a failed comparison shows whether the read
            // passed, threw another type or gave another message.
            std::string got = "read";
            try {
                r.read(path);
            } catch (const IOError &e) {
                got = "IOError: " + std::string(e.what());
            } catch (const std::exception &e) {
                got = "other: " + std::string(e.what());
            }
            // The hook refers to locals of this round, so it has to be removed before they go out
            // of scope and before any other file is mapped.
            velmora::detail::setAfterMapping({});
            EXPECT_EQ(changed, 1);
            EXPECT_EQ(got, "IOError: " + (path + " changed while it was read").toStdString());
        }
    }
}
