// Broken files through the front end: every reader, fed truncated copies of a small
// valid file (at every offset), random bytes, header fields outside their tables,
// counts larger than the file and a wrong suffix, answers with the front end's
// failure message and no data, or with data where the cut-off file is still valid.
// Never a crash, a hang or an unbounded allocation.
#include "fixtures.h"
#include "tdms/tdmswriter.h"

#include "core/logging.h"
#include "testutil.h"
#include "velmora/fileio/fileunifiedgateway.h"

#include <QFile>
#include <QRandomGenerator>

#include <zip.h>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::fixtures;

namespace {

// Each entry is loaded whole first, so its bytes must form a file that its reader accepts. The two
// flags steer the tests: one chooses the front end, the other says whether a cut-off or random
// copy must be refused.
struct Sample {
    const char *suffix;
    QByteArray bytes;
    bool table;            // through DataImport (else DataLoad)
    bool prefixesValid;    // some cut-off copies are valid files of their own
};

// Builds the archive in memory and hands back its bytes. libzip writes the archive only in
// zip_close, so the finished bytes can be read from the source only after that call.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>> &entries)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = zip_source_buffer_create(nullptr, 0, 0, &err);
    // The archive takes over one reference to the source and drops it in zip_close. This extra one
    // keeps the buffer alive for the reading below and is given back by zip_source_free at the
    // end.
    zip_source_keep(src);
    zip_t *z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    // The last argument 0 of zip_source_buffer leaves the data with the caller: libzip only points
    // into entries, which therefore has to live until zip_close has read it.
    for (const auto &[name, data] : entries)
        zip_file_add(z, name.toUtf8().constData(), zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0),
                     ZIP_FL_OVERWRITE);
    zip_close(z);
    zip_source_open(src);
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    QByteArray out(qsizetype(size), '\0');
    zip_source_read(src, out.data(), zip_uint64_t(size));
    zip_source_close(src);
    zip_source_free(src);
    return out;
}

QByteArray npyBytes()
{
    QByteArray header = "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 2), }";
    // The 10 bytes before the header (magic, version, length) plus the header and its newline must
    // fill a multiple of 64. The text above has 59 characters, so 59 + 11 = 70 is padded with 58
    // spaces to 128.
    while ((10 + header.size() + 1) % 64)
        header += ' ';
    header += '\n';
    const double v[4] = {1, 2, 3, 4};
    // The explicit length 8 keeps the zero byte that ends the version. The header length is a
    // little-endian 16-bit number whose high byte is written as 0, so this form holds only for
    // headers below 256 bytes; here it is 118.
    return QByteArray("\x93NUMPY\x01\x00", 8) + char(header.size()) + char(0) + header +
           QByteArray(reinterpret_cast<const char *>(v), 32);
}

std::vector<Sample> samples()
{
    std::vector<Sample> out;
    Xdat x;
    x.samples = {1, 2, 3, 4};
    out.push_back({".xdat", x.build(), false, true});
    const float raw[3] = {1, 2, 3};
    out.push_back({".dat", QByteArray(reinterpret_cast<const char *>(raw), 12), false, true});
    tdms::test::Segment s;
    s.objects.push_back({tdms::objectPath("g", "c"), tdms::test::Index{tdms::DataType::DoubleFloat, 2, 0}, false,
                         {tdms::test::prop<double>("wf_increment", tdms::DataType::DoubleFloat, 1e-3)}});
    s.raw = tdms::test::values<double>({1, 2});
    // A segment without metadata repeats the object list and layout of the one before it, so these
    // 16 bytes are two more values of the same channel. A copy cut exactly between the segments is
    // a complete file with the first two values.
    tdms::test::Segment s2;
    s2.newObjList = false;
    s2.metadata = false;
    s2.raw = tdms::test::values<double>({3, 4});
    out.push_back({".tdms", s.build() + s2.build(), false, true});
    AbfChannel a;
    Abf1 a1;
    // Four multiplexed values over two channels make two samples each.
    a1.channels = {a, a};
    a1.channels[1].name = "IN 1";
    a1.raw = {1, 2, 3, 4};
    out.push_back({".abf", a1.build(), false, false});
    Abf2 a2;
    a2.mode = 5;
    a2.perEpisode = 2;
    a2.episodes = 2;
    a2.raw = {1, 2, 3, 4};
    out.push_back({".abf", a2.build(), false, false});
    Spe sp;
    // The length must match the header: 3 wide, 1 high, 2 bytes per value and 2 frames make 12
    // bytes.
    sp.data = QByteArray(12, '\x01');
    out.push_back({".spe", sp.build(), false, false});
    // One frame of two 16-bit values takes 4 bytes, and the footer has to agree with it: width 2,
    // two wavelengths, one frame.
    Spe sp3 = sp;
    sp3.version = 3;
    sp3.frames = 1;
    sp3.width = 2;
    sp3.data = QByteArray(4, '\x01');
    sp3.footer = speFooter(2, "500.123,500.456", "1500", 1);
    // The footer is searched by its texts: cut off after its last value it still reads.
    out.push_back({".SPE", sp3.build(), false, true});
    out.push_back({".npy", npyBytes(), true, false});
    out.push_back({".npz", zipOf({{"a.npy", npyBytes()}, {"b.npy", npyBytes()}}), true, false});
    // The smallest chain that leads to a cell: the workbook names a sheet by relationship id, the
    // relationships turn rId1 into a part name, and that part holds the rows.
    out.push_back({".xlsx", zipOf({{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
                                   {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/s.xml\"/></Relationships>"},
                                   {"xl/worksheets/s.xml", "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>x</t></is></c></row>"
                                                           "<row><c><v>1</v></c></row></sheetData></worksheet>"}}),
                   true, false});
    QFile xls(QStringLiteral(VELMORA_SOURCE_DIR "/tests/tabular/data/small.xls"));
    EXPECT_TRUE(xls.open(QIODevice::ReadOnly));
    // The last sectors of a compound file may be padding: a file cut inside them reads.
    out.push_back({".xls", xls.readAll(), true, true});
    return out;
}

struct Outcome {
    bool ok;
    QString message;
};

// Writes the bytes under the given name, runs the front end on them and checks here that the
// answer is consistent: success comes with data, failure with a message and no data. Callers that
// ignore the outcome still get these checks.
Outcome load(const velmora::test::TempDir &dir, const QString &name, const QByteArray &bytes, bool table)
{
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // Closing flushes the buffered bytes; the reader opens the file by name and would otherwise
    // see too little of it.
    f.close();
    if (table) {
        DataImport imp(f.fileName());
        // A wizard that cancels yields a flag that is not text, so a damaged file that strayed
        // into the text import would fail the isText check below.
        imp.wizard = [](QWidget *, const QString &) { return std::optional<frame::DataFrame>(); };
        const auto [data, flag] = imp.load();
        if (data) {
            EXPECT_EQ(flag, Value(true));
            return {true, {}};
        }
        if (flag == Value(true))
            return {true, {}};   // a table without cells: nothing to add, no error
        EXPECT_TRUE(flag.isText()) << name.toStdString();
        EXPECT_FALSE(flag.toString().isEmpty());
        return {false, flag.isText() ? flag.toString() : QString()};
    }
    const LoadResult r = DataLoad(f.fileName()).read();
    if (r.flag) {
        EXPECT_TRUE(r.data);
        EXPECT_EQ(r.msg, "File Load success");
    } else {
        EXPECT_EQ(r.data, nullptr);
        // The prefix also tells a reader's failure from an unsupported suffix, whose message does
        // not begin with "error:".
        EXPECT_TRUE(r.msg.startsWith("error:")) << r.msg.toStdString();
    }
    return {r.flag, r.msg};
}

// Mutes the console for the life of the object, since failed loads log an error and the tests
// below cause thousands. The destructor switches output on whatever the state was before, so an
// inner object would end the silence of an outer one.
class Quiet {
public:
    Quiet() { logging::setConsoleEnabled(false); }
    ~Quiet() { logging::setConsoleEnabled(true); }
};

} // namespace

TEST(BadInput, TruncatedAtEveryOffset)
{
    Quiet quiet;
    velmora::test::TempDir dir;
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.suffix);
        const QString name = QStringLiteral("t") + QLatin1String(s.suffix);
        // Without this check a broken sample would let the cuts below pass for the wrong reason,
        // as a file that never loads is refused at every length.
        ASSERT_TRUE(load(dir, name, s.bytes, s.table).ok) << "the whole file must load";
        // Starts with the empty file and ends one byte short of the whole one.
        for (qsizetype cut = 0; cut < s.bytes.size(); ++cut) {
            const Outcome o = load(dir, name, s.bytes.left(cut), s.table);
            if (!s.prefixesValid) {
                EXPECT_FALSE(o.ok) << "cut at " << cut;
            }
        }
    }
}

TEST(BadInput, RandomBytesAndFlippedBytes)
{
    Quiet quiet;
    velmora::test::TempDir dir;
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator rng(12345);
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.suffix);
        const QString name = QStringLiteral("r") + QLatin1String(s.suffix);
        QByteArray noise(s.bytes.size(), '\0');
        for (char &c : noise)
            c = char(rng.bounded(256));
        // Noise must be refused where even a shortened copy is. TDMS is added because its segments
        // start with a fixed tag, although its shortened copies may be valid.
        if (!s.prefixesValid || QLatin1String(s.suffix) == QLatin1String(".tdms")) {
            EXPECT_FALSE(load(dir, name, noise, s.table).ok);
        }
        for (int i = 0; i < 60; ++i) {
            QByteArray b = s.bytes;
            for (int k = 0; k < 3; ++k)
                b[qsizetype(rng.bounded(quint32(b.size())))] = char(rng.bounded(256));
            // The outcome is not compared: a changed byte may fall on a sample value and leave a
            // valid file. The checks inside load still apply.
            load(dir, name, b, s.table);
        }
    }
}

TEST(BadInput, HeaderFieldsAndCountsBeyondTheFile)
{
    Quiet quiet;
    velmora::test::TempDir dir;
    struct Case {
        const char *what;
        const char *suffix;
        QByteArray bytes;
        bool table;
    };
    std::vector<Case> cases;
    {
        Xdat x;
        x.rate = 77;
        cases.push_back({"xdat rate code", ".xdat", x.build(), false});
        // Resetting the struct leaves one wrong field per case, so a refusal can only come from
        // that field.
        x = {};
        x.cutoff = -4;
        cases.push_back({"xdat cutoff code", ".xdat", x.build(), false});
    }
    {
        tdms::test::Segment s;
        // 2^62 values of 4 bytes are 2^64 bytes, which wraps to 0 in 64-bit arithmetic; a size
        // check made after the multiplication would let the count through.
        s.objects.push_back({tdms::objectPath("g", "c"), tdms::test::Index{tdms::DataType::I32, 1ull << 62, 0}, false, {}});
        s.raw = tdms::test::values<std::int32_t>({1});
        QByteArray b = s.build();
        cases.push_back({"tdms count overflowing", ".tdms", b, false});
        b = s.build();
        // The lead-in of a segment is 28 bytes long, so the 32-bit object count comes right after
        // it. Setting its lowest and highest bytes makes about 2.1 billion while the number stays
        // positive.
        b[28] = char(0xFF);   // object count
        b[31] = char(0x7F);
        cases.push_back({"tdms object count", ".tdms", b, false});
    }
    {
        Abf2 a;
        a.raw = {1, 2};
        QByteArray b = a.build();
        put<std::int64_t>(b, 76 + 16 * 10 + 8, std::int64_t(1) << 40);   // data entries
        cases.push_back({"abf2 sample count", ".abf", b, false});
        b = a.build();
        // 99 entries of 128 bytes need 12672 bytes, and the whole file has 2052.
        put<std::int64_t>(b, 76 + 16 * 1 + 8, 99);   // ADC channels
        cases.push_back({"abf2 channel count", ".abf", b, false});
        b = a.build();
        // Sections are given in blocks of 512 bytes, so this one would start near 2^40.
        put<std::uint32_t>(b, 76 + 16 * 0, 0x7FFFFFFF);   // protocol block
        cases.push_back({"abf2 protocol beyond the file", ".abf", b, false});
    }
    {
        Spe s;
        s.data = QByteArray(12, '\0');
        s.frames = 1 << 30;
        cases.push_back({"spe frame count", ".spe", s.build(), false});
        // The frame count goes back to a value the data can fill, leaving the sample type as the
        // only error.
        s.frames = 2;
        s.datatype = 12;
        cases.push_back({"spe sample type", ".spe", s.build(), false});
        Spe v3 = s;
        v3.datatype = 3;
        v3.version = 3;
        v3.footer = speFooter(1 << 30);
        cases.push_back({"spe footer width", ".spe", v3.build(), false});
        Spe empty;   // frames of no values: their count is backed by no bytes at all
        empty.width = 0;
        empty.frames = 100000;
        empty.data = QByteArray(100000, '\0');
        cases.push_back({"spe frames without values", ".spe", empty.build(), false});
    }
    {
        QByteArray n = npyBytes();
        // The replacement has the same length, so the header stays well formed; 81 values would
        // take 648 bytes where 32 follow.
        n.replace("(2, 2)", "(9, 9)");
        cases.push_back({"npy shape", ".npy", n, true});
        QByteArray z = zipOf({{"a.npy", npyBytes()}});
        const qsizetype at = z.indexOf("PK\x01\x02");   // central directory: the stated size
        // A result of -1 would make the line below write at offset 23, into unrelated bytes.
        ASSERT_GE(at, 0);
        put<std::uint32_t>(z, at + 24, 0x7FFFFFF0u);
        cases.push_back({"npz stated size", ".npz", z, true});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(load(dir, QStringLiteral("h") + QLatin1String(c.suffix), c.bytes, c.table).ok);
    }
}

TEST(BadInput, WrongSuffix)
{
    Quiet quiet;
    velmora::test::TempDir dir;
    const std::vector<Sample> all = samples();
    for (const Sample &s : all) {
        // SPE and raw sample files carry no signature: any file long enough reads as one.
        for (const char *other : {".tdms", ".abf", ".npy", ".npz", ".xlsx", ".xls"}) {
            if (QLatin1String(other).compare(QLatin1String(s.suffix), Qt::CaseInsensitive) == 0)
                continue;
            if (QLatin1String(s.suffix) == QLatin1String(".xls") && QLatin1String(other) == QLatin1String(".xlsx"))
                continue;   // Excel workbooks are recognised by their content
            if (QLatin1String(s.suffix) == QLatin1String(".xlsx") && QLatin1String(other) == QLatin1String(".xls"))
                continue;
            // A substring test over the joined suffixes: .tdms and .abf do not occur in it and go
            // through DataLoad, the other four through DataImport.
            const bool table = QByteArray(".npy.npz.xlsx.xls").contains(other);
            SCOPED_TRACE(std::string(s.suffix) + " as " + other);
            EXPECT_FALSE(load(dir, QStringLiteral("w") + QLatin1String(other), s.bytes, table).ok);
        }
    }
}
