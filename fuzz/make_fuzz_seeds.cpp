// Writes a small seed corpus for each fuzz target: the valid files the tests build.
#include "frame/column.h"
#include "h5/h5.h"
#include "tdms/tdmswriter.h"
#include "velmora/fileio/fixtures.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmmodel.h"
#include "velmora/utils/vlmbase/vlmspe.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "zip/archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <iterator>
#include <limits>

#include <zip.h>

using namespace velmora;

namespace {

// Creates the folder with its parents when it is missing and replaces a file of the same name.
// When the file cannot be opened nothing is written and the caller is not told.
void save(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Deflated members, or stored ones (whose bytes the fuzzer's mutations reach directly).
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>> &entries, bool deflate = true)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = zip_source_buffer_create(nullptr, 0, 0, &err);
    // The extra reference keeps the buffer source alive past zip_close, which gives up the
    // archive's own reference. Without it the finished bytes could not be read back below.
    zip_source_keep(src);
    zip_t *z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    for (const auto &[name, data] : entries) {
        // libzip neither copies nor frees the data here (last argument 0). The bytes in entries
        // must therefore stay unchanged until zip_close has read them.
        const zip_int64_t idx = zip_file_add(z, name.toUtf8().constData(),
                                             zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0), ZIP_FL_OVERWRITE);
        zip_set_file_compression(z, zip_uint64_t(idx), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // Compression and writing happen in this call, so the source holds no archive bytes to read
    // before it returns.
    zip_close(z);
    zip_source_open(src);
    // The length is found by seeking to the end; the second seek goes back to the start so that
    // the read returns the whole archive.
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    QByteArray out(qsizetype(size), '\0');
    zip_source_read(src, out.data(), zip_uint64_t(size));
    zip_source_close(src);
    zip_source_free(src);
    return out;
}

// Builds a version 1.0 .npy file: 8 bytes of magic and version, a 2-byte little-endian header
// length, the header text, then the data. The high length byte is fixed at 0, so the padded header
// must stay below 256 bytes. The caller must make the data length agree with descr and shape.
QByteArray npy(const QByteArray &descr, const QByteArray &shape, const QByteArray &data)
{
    QByteArray header = "{'descr': '" + descr + "', 'fortran_order': False, 'shape': " + shape + ", }";
    // Pads with spaces until the 10 bytes before the header, the header and its newline fill a
    // multiple of 64. For '<f8' and (2, 2) the text has 59 characters, 58 spaces bring it to 117,
    // and the newline makes 118, so the data starts at byte 128.
    while ((10 + header.size() + 1) % 64)
        header += ' ';
    header += '\n';
    return QByteArray("\x93NUMPY\x01\x00", 8) + char(header.size()) + char(0) + header + data;
}


// Seeds of the raw-sample target: an option byte and two positions before the file
// (see fuzz_dat.cpp), over every route, rate and unit, with files of every length
// class (empty, not a multiple of 4, one sample, many) and the special floats.
void rawSampleSeeds(const QString &dir)
{
    // Copies the floats as they lie in memory, so the seeds carry the byte order of the machine
    // that builds them.
    const auto floats = [](std::initializer_list<float> v) {
        return QByteArray(reinterpret_cast<const char *>(std::data(v)), qsizetype(v.size() * sizeof(float)));
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const QByteArray special = floats({1.5f, -0.0f, nan, inf, -inf, 1e-45f, 3.4e38f, nan, 2});
    QByteArray ramp;
    // 256 samples (1024 bytes) rising by 0.25 from -10 to 53.75.
    for (int i = 0; i < 256; ++i)
        ramp += floats({float(i) * 0.25f - 10});
    // Puts a five-byte prefix before the file: the option, then both positions with the low byte
    // first. A position of 200 becomes the bytes C8 00.
    const auto withOptions = [](std::uint8_t option, std::uint16_t a, std::uint16_t b, const QByteArray &file) {
        QByteArray out;
        out += char(option);
        out += char(a & 0xFF);
        out += char(a >> 8);
        out += char(b & 0xFF);
        out += char(b >> 8);
        return out + file;
    };
    save(dir, "plain.dat", floats({1, 2, 3, 4}));   // a file alone: the defaults
    int k = 0;
    // The counter is captured by reference and numbers the files in call order: the route loop
    // writes seed00 to seed15, the rate loop seed16 to seed23, and the last three calls seed24 to
    // seed26. Inserting a call renames the seeds after it.
    const auto add = [&](std::uint8_t option, std::uint16_t a, std::uint16_t b, const QByteArray &file) {
        save(dir, QStringLiteral("seed%1.dat").arg(k++, 2, 10, QLatin1Char('0')), withOptions(option, a, b, file));
    };
    // The route occupies bits 5 and 6 of the option byte, so route 3 gives 0x60. Each route meets
    // an empty file, 3 bytes, one sample and the nine special floats.
    for (std::uint8_t route = 0; route < 4; ++route)
        for (const QByteArray &file : {QByteArray(), QByteArray("\x01\x02\x03", 3), floats({7}), special})
            add(std::uint8_t(route << 5), 1, 3, file);
    // The rate fills the low three bits and its own two low bits are repeated in bits 3 and 4.
    // Rate 6 gives 6 | 2 << 3 = 22, with positions 102 and 194.
    for (std::uint8_t rate = 0; rate < 8; ++rate)
        add(std::uint8_t(rate | (rate & 3) << 3), std::uint16_t(rate * 17), std::uint16_t(200 - rate), ramp);
    add(0x80, 2, 7, special);          // read twice
    add(0x80 | 1 << 5, 9, 1, special); // twice through the front end
    add(0, 0, 0xFFFF, ramp + QByteArray("\x00\x00", 2));   // one byte pair past the last whole sample
}
// Seeds of the store target: an option byte (the layout) before the bytes of a data
// store of both item kinds, a table store of one workbook with columns of several
// types, a figure store, and the HDF5 files other programs wrote that the tests keep.
void storeSeeds(const QString &dir)
{
    // The stores are built in a temporary folder that is removed when the function returns, so
    // each must be read by seed before then.
    const QTemporaryDir scratch;
    // Saves one store twice, with a leading byte 0 under its own name and a leading byte 1 under
    // the "older-" name. A file that cannot be opened adds no seed.
    const auto seed = [&](const QString &name, const QString &file) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            save(dir, name, QByteArray(1, '\0') + bytes);
            save(dir, QStringLiteral("older-") + name, QByteArray(1, '\1') + bytes);
        }
    };
    VLMModel model(QStringLiteral("2.4.0"));
    model.projectInit();
    // Both save calls below select their items by this folder name, so the three places must
    // agree.
    model.updateviewfolder(Record{{QStringLiteral("rootitem"), QStringLiteral("Folder1")}, {QStringLiteral("childitem"), QStringLiteral("Data")}});

    auto samples = std::make_shared<VlmSamData>();
    // The sweeps are inserted as sweep1 before sweep0, so insertion order and name order differ in
    // the stored data.
    for (const char *sweep : {"sweep1", "sweep0"}) {
        ChannelMap channels;
        // One record serves both channels and mixes texts, numbers and an empty value, while the
        // channels themselves differ in sample type (float and 16-bit integer).
        const Record info{{QStringLiteral("channelname"), QStringLiteral("Current")}, {QStringLiteral("unit"), QStringLiteral("pA")},
                          {QStringLiteral("offset"), 0.5}, {QStringLiteral("fs"), 50000.0}, {QStringLiteral("lowpassfilter"), Value()}};
        channels.insert(QStringLiteral("Current"), VlmChannel(NdArray::fromVector(std::vector<float>{1.5f, -2, 3}), info));
        channels.insert(QStringLiteral("Trigger"), VlmChannel(NdArray::fromVector(std::vector<std::int16_t>{7, 8, 9}), info));
        samples->insert(QString::fromLatin1(sweep), VlmDataSweep(std::move(channels), QString::fromLatin1(sweep)));
    }
    samples->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("a.tdms")}, {QStringLiteral("samples"), 3}});
    model.addDataItem(samples, QStringLiteral("Data1"));
    auto spectra = std::make_shared<VlmSpeData>();
    spectra->setWavelength(NdArray::fromVector(std::vector<double>{400, 401, 402, 403}));
    RegionMap regions;
    // Eight pixels of value 3 shaped as 2 rows by 4 columns. The 4 columns match the width entry
    // and the four wavelengths set above; change them together.
    VlmROI region(NdArray::fromVector(std::vector<std::uint16_t>(8, 3), {2, 4}), Record{{QStringLiteral("x"), 0}, {QStringLiteral("width"), 4}});
    region.setWavelength(spectra->wavelength());
    regions.insert(QStringLiteral("roi0"), std::move(region));
    spectra->insert(QStringLiteral("frame0"), VlmSpeFrame(std::move(regions), QStringLiteral("frame0")));
    spectra->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("cam.spe")}});
    model.addDataItem(spectra, QStringLiteral("Data2"));

    auto book = std::make_shared<VlmTbModel>();
    // One column each of floats, integers and texts, all with two rows.
    VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(
        {{frame::Scalar("A"), frame::Column::float64(std::vector<double>{0.5, 1.5})},
         {frame::Scalar("B"), frame::Column::int64(std::vector<std::int64_t>{3, 6})},
         {frame::Scalar("C"), frame::Column::texts(QStringList{QStringLiteral("ev0"), QStringLiteral("ev1")})}})));
    sheet.setAttrinfo(Record{{QStringLiteral("model"), QStringLiteral("singleStepOriginal")}, {QStringLiteral("Range"), Value(List{Value(0), Value(10)})}});
    sheet.fitdata = Value(List{Value(NumArray{1.0, -1.5}), Value(NumArray{2.0, 0.5})});
    book->addsheet(QStringLiteral("result"), std::move(sheet));
    book->vlmlog = QStringLiteral("threshold 5");
    model.addTableItem(book, QStringLiteral("events"));

    const QString data = scratch.filePath(QStringLiteral("Data.vlmdat")), table = scratch.filePath(QStringLiteral("Table.vlmtbz")),
                  figure = scratch.filePath(QStringLiteral("Figure.vlmfigz"));
    model.savedatafolder(data, QStringLiteral("Folder1"));
    model.saveonetablefolder(table, QStringLiteral("Folder1"));
    {
        // The figure store is written directly through the HDF5 layer, not through the model. Its
        // group name repeats the entry in figurelist. The file is closed before seed opens it for
        // reading.
        h5::File store = h5::File::create(figure);
        store.attrs().writeText(QStringLiteral("version"), QStringLiteral("2.4.0"));
        store.attrs().writeTexts(QStringLiteral("figurelist"), {QStringLiteral("Figure1")});
        store.root().createGroup(QStringLiteral("Figure1")).attrs().writeText(QStringLiteral("figtype"), QStringLiteral("Line"));
        store.close();
    }
    seed(QStringLiteral("data.vlmdat"), data);
    seed(QStringLiteral("table.vlmtbz"), table);
    seed(QStringLiteral("figure.vlmfigz"), figure);
    for (const char *foreign : {"h5py-earliest.h5", "pytables-blosc.h5"})
        seed(QString::fromLatin1(foreign), QStringLiteral(VELMORA_SOURCE_DIR "/tests/h5/data/") + QString::fromLatin1(foreign));
}

} // namespace

// Writes one subfolder per fuzz target below the root, which is the first argument or "corpus" in
// the working directory. Files from the test fixtures are read from the source tree, so that tree
// must still be present when this runs.
int main(int argc, char **argv)
{
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("corpus");
    namespace tw = tdms::test;
    tw::Segment s;
    s.objects.push_back({"/", std::nullopt, false, {tw::propString("name", "x"), tw::propTime("t", 3786912000LL, 0)}});
    s.objects.push_back({tdms::objectPath("g", "a"), tw::Index{tdms::DataType::I16, 2, 0}, false,
                         {tw::prop<double>("wf_increment", tdms::DataType::DoubleFloat, 1e-5)}});
    // Strings vary in length, so the index of the string channel below states the block's byte
    // size besides its count of 2; the 16-bit channel passes 0 there.
    const QByteArray block = tw::stringBlock({"x", "yz"});
    s.objects.push_back({tdms::objectPath("g", "s"), tw::Index{tdms::DataType::String, 2, std::uint64_t(block.size())}, false, {}});
    // Raw data follows the order in which the objects were pushed: the two 16-bit values, then the
    // string block.
    s.raw = tw::values<std::int16_t>({1, 2}) + block;
    tw::Segment i;
    i.interleaved = true;
    i.bigEndian = true;
    i.objects.push_back({tdms::objectPath("h", "b"), tw::Index{tdms::DataType::SingleFloat, 2, 0}, false,
                         {tw::prop<double>("fs", tdms::DataType::DoubleFloat, 1000, true)}});
    i.objects.push_back({tdms::objectPath("h", "c"), tw::Index{tdms::DataType::DoubleFloat, 2, 0}, false,
                         {tw::prop<double>("fs", tdms::DataType::DoubleFloat, 1000, true)}});
    // Interleaved data alternates between the channels value by value, so b receives 1 and 3 and c
    // receives 2 and 4. The true arguments write big-endian bytes, as the segment's bigEndian flag
    // announces.
    i.raw = tw::values<float>({1}, true) + tw::values<double>({2}, true) + tw::values<float>({3}, true) + tw::values<double>({4}, true);
    // Joining the two segments gives one file whose layout and byte order change halfway.
    save(root + "/fuzz_tdms", "two.tdms", s.build() + i.build());

    fixtures::Xdat x;
    x.samples = {1, 2, 3, 4};
    save(root + "/fuzz_xdat", "a.xdat", x.build());
    rawSampleSeeds(root + "/fuzz_dat");

    fixtures::AbfChannel c;
    fixtures::Abf1 a1;
    a1.channels = {c, c};
    a1.raw = {1, 2, 3, 4};
    save(root + "/fuzz_abf", "v1.abf", a1.build());
    fixtures::Abf2 a2;
    a2.mode = 5;
    a2.perEpisode = 2;
    a2.episodes = 2;
    // Two episodes of two samples account for the four raw values; keep the counts in step.
    a2.raw = {1, 2, 3, 4};
    save(root + "/fuzz_abf", "v2.abf", a2.build());

    fixtures::Spe sp;
    sp.data = QByteArray(12, '\1');
    save(root + "/fuzz_spe", "v2.spe", sp.build());
    // The version 2 fixture is reused, so fields not set again keep their earlier values. The two
    // wavelengths in the footer match the width of 2.
    sp.version = 3;
    sp.frames = 1;
    sp.width = 2;
    sp.data = QByteArray(4, '\1');
    sp.footer = fixtures::speFooter(2, "500.1,500.2", "1500", 1);
    save(root + "/fuzz_spe", "v3.spe", sp.build());

    const double v[4] = {1, 2, 3, 4};
    const QByteArray n = npy("<f8", "(2, 2)", QByteArray(reinterpret_cast<const char *>(v), 32));
    save(root + "/fuzz_npy", "a.npy", n);
    // The <U2 type stores two 4-byte characters per item, so the single item takes 8 bytes. The
    // length is passed explicitly because the literal contains zero bytes.
    save(root + "/fuzz_npy", "u.npy", npy("<U2", "(1,)", QByteArray("a\0\0\0b\0\0\0", 8)));
    save(root + "/fuzz_npy", "a.npz", zipOf({{"a.npy", n}, {"b.npy", n}}));
    save(root + "/fuzz_npy", "stored.npz", zipOf({{"a.npy", n}, {"b.npy", n}}, false));

    // The parts refer to one another: rId1 leads through the relationships to s.xml, string cell
    // value 0 picks "x" from the shared strings, and s="1" picks the second format, number format
    // 14, which makes 43000 a date. Two cells have no r attribute, so their column follows from
    // their place in the row.
    const std::vector<std::pair<QString, QByteArray>> xlsxParts = {
                {"xl/workbook.xml", "<workbook xmlns:r=\"r\"><workbookPr date1904=\"0\"/><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
                {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/s.xml\"/></Relationships>"},
                {"xl/sharedStrings.xml", "<sst><si><t>x</t></si></sst>"},
                {"xl/styles.xml", "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
                {"xl/worksheets/s.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>y</t></is></c></row>"
                                        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>43000</v></c><c t=\"b\"><v>1</v></c></row></sheetData></worksheet>"}};
    save(root + "/fuzz_excel", "a.xlsx", zipOf(xlsxParts));
    save(root + "/fuzz_excel", "stored.xlsx", zipOf(xlsxParts, false));
    QFile xls(QStringLiteral(VELMORA_SOURCE_DIR "/tests/tabular/data/small.xls"));
    if (xls.open(QIODevice::ReadOnly))
        save(root + "/fuzz_xls", "small.xls", xls.readAll());
    // A quoted comma, a missing value, a trailing comment, a blank line and a row with another
    // separator share one small table.
    save(root + "/fuzz_text", "a.csv", "x,y\n1,\"a,b\"\n2,NA # c\n\n3;4\n");

    // A project file: a comment and one folder archive of two stored members.
    const QTemporaryDir scratch;
    const QString member = scratch.filePath(QStringLiteral("m.h5")), project = scratch.filePath(QStringLiteral("p.vlm"));
    // The HDF5 signature followed by 64 filler bytes, not a complete HDF5 file. The same file
    // becomes both members of the folder archive.
    save(scratch.path(), QStringLiteral("m.h5"), QByteArray("\x89HDF\r\n\x1a\n", 8) + QByteArray(64, 'd'));
    {
        // The block ends the writer's life after commit, before the project file is opened and
        // read back.
        velmora::zip::Writer w(project);
        w.setComment("{\"version\": \"2.4.0\"}");
        w.addArchive(QStringLiteral("Folder1.vlmfd"), {{QStringLiteral("Data.h5"), member}, {QStringLiteral("Table.h5"), member}});
        w.commit();
    }
    QFile vlm(project);
    if (vlm.open(QIODevice::ReadOnly))
        save(root + "/fuzz_vlm", "p.vlm", vlm.readAll());
    storeSeeds(root + "/fuzz_stores");
    return 0;
}
