// Outside readers and writers: h5py and PyTables (Debian's python3) read our
// files, and we read a Blosc-compressed file written by PyTables.
#include "h5/h5.h"

#include "core/errors.h"
#include "core/json.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::h5;

namespace {

// Checks the h5 wrapper against independent HDF5 software in both directions, with each test
// exchanging files through its own temporary directory. For writing, a test builds a file inside
// an inner scope, so its handles are gone before a Python script opens the path and prints what it
// found. For reading, the script writes the file first and the wrapper opens it afterwards.
// Expected values are either computed in C++ or printed by the script, so a shared mistake in the
// wrapper's own writer and reader cannot hide.
class CrossCheck : public ::testing::Test {
protected:
    test::TempDir dir;
    // Must stay declared after dir: members are initialised in declaration order, and this
    // initialiser calls dir.
    QString path = dir.file(QStringLiteral("store.h5"));
};

// Prints, as JSON, every attribute with the Python type h5py gives it and
// every dataset with its numpy dtype, shape and values.
const char *kH5pyDump = R"(
import sys, json, h5py, numpy as np
out = {}
def val(v):
    if isinstance(v, np.ndarray):
        return [val(x) for x in v.tolist()]
    if isinstance(v, (np.generic,)):
        return v.item()
    if isinstance(v, bytes):
        return v.decode()
    return v
def visit(name, obj):
    key = '/' + name if name else '/'
    entry = {'kind': 'group' if isinstance(obj, h5py.Group) else 'dataset',
             'attrs': {k: [type(v).__name__, val(v)] for k, v in obj.attrs.items()}}
    if isinstance(obj, h5py.Dataset):
        entry['dtype'] = str(obj.dtype)
        entry['shape'] = list(obj.shape)
        data = obj[()]
        entry['values'] = val(data) if data.size <= 8 else [float(data.sum()), val(data[:3])]
        entry['compression'] = list(obj._filters.keys())
    out[key] = entry
with h5py.File(sys.argv[1], 'r') as f:
    visit('', f)
    f.visititems(visit)
print(json.dumps(out, sort_keys=True))
)";

TEST_F(CrossCheck, H5pyReadsOurFiles)
{
    // The sum stays exact in a double: 10500 values below 2^32 total less than 2^46, well under
    // 2^53. That is why it can be compared for equality later.
    double mixedSum = 0;
    std::vector<float> current(100000);
    // Ten values add up to 22.5, and 10000 such runs give 225000. Multiples of 0.5 this small are
    // exact in float32 too, so numpy's summation order cannot change the result.
    for (size_t i = 0; i < current.size(); ++i)
        current[i] = float(i % 10) * 0.5f;   // sums to 225000
    {
        File f = File::create(path);
        f.attrs().writeTexts(QStringLiteral("datalist"), {QStringLiteral("Data1"), QStringLiteral("数据2")});
        f.attrs().writeText(QStringLiteral("version"), QStringLiteral("2.4.0"));
        // The filters given here must reach sweep0, which is created without any of its own, and
        // from there the chunked datasets that name no filter.
        Group item = f.root().createGroup(QStringLiteral("Data1"), Filters::blosc(9));
        Attributes a = item.attrs();
        a.writeText(QStringLiteral("vlmtype"), QStringLiteral("sampleData"));
        // A record has no native attribute type here: the checks below find a string holding JSON,
        // and parse it so that key order and spacing do not matter.
        a.write(QStringLiteral("fileinfo"),
                Record{{QStringLiteral("filename"), QStringLiteral("µ.abf")}, {QStringLiteral("fs"), 1e5}});
        a.writeInt(QStringLiteral("count"), -7);
        a.writeDouble(QStringLiteral("fs"), 2.5e5);
        a.writeBool(QStringLiteral("ok"), true);
        a.writeArray(QStringLiteral("range"), std::vector<double>{0.5, 1.5});
        // An empty list must come back as an array of length zero, not as a missing attribute or
        // an empty string.
        a.writeTexts(QStringLiteral("empty"), {});
        Group sweep = item.createGroup(QStringLiteral("sweep0"));
        sweep.createArray(QStringLiteral("current"), current);
        sweep.createDataset(QStringLiteral("packed"), current.data(), {current.size()}, Storage::chunked());
        // Both int16 limits are included to expose a wrong width or sign. Six elements stay within
        // the dump's limit of eight, so they are compared one by one, as rows of three.
        const std::int16_t raw[6] = {-32768, 0, 1, 2, 3, 32767};
        sweep.createArray(QStringLiteral("raw"), raw, {2, 3});
        const bool flags[3] = {true, false, true};
        sweep.createArray(QStringLiteral("flags"), flags, {3});
        sweep.createTextArray(QStringLiteral("labels"), {QStringLiteral("A"), QStringLiteral("电流")});
        // Several chunks: raw ones (random bits), compressed ones, a partial last one.
        std::vector<std::uint32_t> mixed(10500);
        // A fixed start value gives the same numbers on each run. The unsigned arithmetic wraps
        // modulo 2^32 by definition.
        std::uint32_t state = 1;
        for (size_t i = 0; i < mixed.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            // With chunks of 1000, chunks 0 and 1 hold random bits, chunks 2 to 9 hold the
            // repeating 0 to 6, and chunk 10 is only half filled with 500 elements.
            mixed[i] = i < 2000 ? state : std::uint32_t(i % 7);
            mixedSum += mixed[i];
        }
        // Here nullopt leaves the choice of filter to the group, while the chunk length is set
        // explicitly to get the chunk mix described above.
        sweep.createDataset(QStringLiteral("mixed"), mixed.data(), {mixed.size()}, Storage::chunked(std::nullopt, {1000}));
    }
    const QString out = test::runPython(QString::fromUtf8(kH5pyDump), {path});
    // Stops the test when the script printed nothing, as there would be no JSON to parse.
    ASSERT_FALSE(out.isEmpty());
    const Record dump = json::readRecord(out.toUtf8());

    // The script visits the root by hand because visititems leaves it out. Keys are absolute
    // paths, so 'Data1/sweep0' becomes '/Data1/sweep0'.
    const Record root = dump.at(QStringLiteral("/")).toRecord();
    const Record rootAttrs = root.at(QStringLiteral("attrs")).toRecord();
    // Each attribute is dumped as a pair of Python type name and value, so a right value stored
    // under the wrong HDF5 type still fails.
    EXPECT_EQ(rootAttrs.at(QStringLiteral("datalist")),
              Value(List{Value("ndarray"), Value(List{Value("Data1"), Value(QStringLiteral("数据2"))})}));
    EXPECT_EQ(rootAttrs.at(QStringLiteral("version")), Value(List{Value("str"), Value("2.4.0")}));

    const Record item = dump.at(QStringLiteral("/Data1")).toRecord();
    EXPECT_EQ(item.at(QStringLiteral("kind")), Value("group"));
    const Record attrs = item.at(QStringLiteral("attrs")).toRecord();
    EXPECT_EQ(attrs.at(QStringLiteral("vlmtype")), Value(List{Value("str"), Value("sampleData")}));
    const List fileinfo = attrs.at(QStringLiteral("fileinfo")).toList();
    EXPECT_EQ(fileinfo.at(0), Value("str"));
    EXPECT_EQ(json::read(fileinfo.at(1).toString()),
              Value(Record{{QStringLiteral("filename"), QStringLiteral("µ.abf")}, {QStringLiteral("fs"), 1e5}}));
    EXPECT_EQ(attrs.at(QStringLiteral("count")), Value(List{Value("int64"), Value(-7)}));
    EXPECT_EQ(attrs.at(QStringLiteral("fs")), Value(List{Value("float64"), Value(2.5e5)}));
    // h5py stores booleans as an HDF5 enum of FALSE and TRUE. Getting a numpy boolean back shows
    // that the attribute follows that convention instead of being a bare integer.
    EXPECT_EQ(attrs.at(QStringLiteral("ok")), Value(List{Value("bool_"), Value(true)}));
    EXPECT_EQ(attrs.at(QStringLiteral("range")), Value(List{Value("ndarray"), Value(List{Value(0.5), Value(1.5)})}));
    EXPECT_EQ(attrs.at(QStringLiteral("empty")), Value(List{Value("ndarray"), Value(List{})}));

    const Record cur = dump.at(QStringLiteral("/Data1/sweep0/current")).toRecord();
    EXPECT_EQ(cur.at(QStringLiteral("dtype")), Value("float32"));
    EXPECT_EQ(cur.at(QStringLiteral("shape")), Value(List{Value(100000)}));
    // Above eight elements the dump holds the sum at index 0 and the first three elements at index
    // 1.
    EXPECT_EQ(cur.at(QStringLiteral("values")).toList().at(0), Value(225000.0));
    // createArray ignores the group's Blosc setting, so no filter may be listed.
    EXPECT_EQ(cur.at(QStringLiteral("compression")), Value(List{}));
    const Record packed = dump.at(QStringLiteral("/Data1/sweep0/packed")).toRecord();
    EXPECT_EQ(packed.at(QStringLiteral("values")), cur.at(QStringLiteral("values")));
    // h5py has no name for this filter and lists its numeric id, 32001, the one registered for
    // Blosc in HDF5.
    EXPECT_EQ(packed.at(QStringLiteral("compression")), Value(List{Value("32001")}));

    const Record raw = dump.at(QStringLiteral("/Data1/sweep0/raw")).toRecord();
    EXPECT_EQ(raw.at(QStringLiteral("dtype")), Value("int16"));
    EXPECT_EQ(raw.at(QStringLiteral("values")),
              Value(List{Value(List{Value(-32768), Value(0), Value(1)}), Value(List{Value(2), Value(3), Value(32767)})}));
    const Record flags = dump.at(QStringLiteral("/Data1/sweep0/flags")).toRecord();
    EXPECT_EQ(flags.at(QStringLiteral("dtype")), Value("bool"));
    EXPECT_EQ(flags.at(QStringLiteral("values")), Value(List{Value(true), Value(false), Value(true)}));
    const Record mixed = dump.at(QStringLiteral("/Data1/sweep0/mixed")).toRecord();
    EXPECT_EQ(mixed.at(QStringLiteral("dtype")), Value("uint32"));
    EXPECT_EQ(mixed.at(QStringLiteral("values")).toList().at(0), Value(mixedSum));
    const Record labels = dump.at(QStringLiteral("/Data1/sweep0/labels")).toRecord();
    // h5py returns dataset strings as bytes, unlike attributes, and the script decodes them as
    // UTF-8. The Chinese label would fail under another encoding.
    EXPECT_EQ(labels.at(QStringLiteral("values")), Value(List{Value("A"), Value(QStringLiteral("电流"))}));
}

TEST_F(CrossCheck, PyTablesReadsOurBloscArray)
{
    std::vector<double> x(50000);
    // 50000 is 7142 full runs of 0 to 6, worth 21 each, plus 0 to 5: 149982 + 15 = 149997.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = double(i % 7);   // sums to 149997
    {
        File f = File::create(path);
        // 50000 elements in chunks of 4096 make 12 full chunks and a last one with 848 elements,
        // so PyTables also has to decode a partial chunk.
        f.root().createGroup(QStringLiteral("g"), Filters::blosc(9)).createDataset(
            QStringLiteral("x"), x.data(), {x.size()}, Storage::chunked(std::nullopt, {4096}));
    }
    const QString out = test::runPython(QStringLiteral(R"(
import sys, warnings, tables
warnings.simplefilter('ignore')
with tables.open_file(sys.argv[1]) as f:
    a = f.get_node('/g/x').read()
    print(a.dtype, a.shape[0], a.sum())
)"),
                                        {path});
    EXPECT_EQ(out.trimmed(), QStringLiteral("float64 50000 149997.0"));
}

TEST_F(CrossCheck, WeReadAPyTablesBloscFile)
{
    const QString script = QStringLiteral(R"(
import sys, numpy as np, tables
filters = tables.Filters(complib='blosc', complevel=9)
with tables.open_file(sys.argv[1], 'w') as f:
    g = f.create_group('/', 'Data1', filters=filters)
    x = (np.sin(np.arange(200000) * 0.001) * 1000).astype(np.float32)
    f.create_carray(g, 'current', obj=x, filters=filters)
    f.create_array(g, 'plain', np.arange(10, dtype=np.int16))
    f.create_array(g, 'flags', np.array([True, False, True]))
    g._v_attrs.vlmtype = 'sampleData'
    g._v_attrs.count = 3
    g._v_attrs.fs = 2.5e5
    print(repr(float(x.astype(np.float64).sum())), repr(float(x[12345])))
)");
    const QString out = test::runPython(script, {path});
    ASSERT_FALSE(out.isEmpty());
    const QStringList expected = out.trimmed().split(QLatin1Char(' '));
    File f = File::open(path);
    Group g = f.group(QStringLiteral("Data1"));
    Dataset cur = g.dataset(QStringLiteral("current"));
    EXPECT_EQ(cur.filters().codec, Filters::Codec::Blosc);
    EXPECT_EQ(cur.filters().level, 9);
    EXPECT_EQ(cur.dtype(), DType::Float32);
    const std::vector<float> x = cur.read<float>();
    // Has to be an ASSERT, since x[12345] is read below.
    ASSERT_EQ(x.size(), 200000u);
    double sum = 0;
    for (float v : x)
        sum += v;
    // numpy may add in another order than this loop, so the last bits can differ. The tolerance is
    // relative, but never below 1e-6.
    EXPECT_NEAR(sum, expected.at(0).toDouble(), 1e-6 * std::max(1.0, std::abs(sum)));
    // No arithmetic is involved here, and float to double is exact, so equality is required.
    EXPECT_EQ(double(x[12345]), expected.at(1).toDouble());
    EXPECT_EQ(g.dataset(QStringLiteral("plain")).read<std::int16_t>(),
              (std::vector<std::int16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // PyTables stores booleans as an 8-bit bitfield, not as h5py's enum, so this covers a second
    // encoding that must map to DType::Bool.
    Dataset flags = g.dataset(QStringLiteral("flags"));
    EXPECT_EQ(flags.dtype(), DType::Bool);
    bool b[3];
    flags.read(b, 3);
    EXPECT_TRUE(b[0] && !b[1] && b[2]);
    EXPECT_EQ(g.attrs().readText(QStringLiteral("vlmtype")), QStringLiteral("sampleData"));
    EXPECT_EQ(g.attrs().readValue(QStringLiteral("count")), Value(3));
    EXPECT_EQ(g.attrs().readValue(QStringLiteral("fs")), Value(2.5e5));
    // PyTables' own bookkeeping attributes are plain texts to us.
    EXPECT_EQ(g.attrs().readValue(QStringLiteral("CLASS")), Value("GROUP"));
}

TEST_F(CrossCheck, WeReadH5pyFilesOfEveryFormatVersion)
{
    // The two settings make h5py write the oldest and the newest file structures it can, which the
    // wrapper must both read and extend.
    for (const char *libver : {"earliest", "latest"}) {
        const QString file = dir.file(QStringLiteral("h5py-%1.h5").arg(QLatin1String(libver)));
        test::runPython(QStringLiteral(R"(
import sys, numpy as np, h5py
with h5py.File(sys.argv[1], 'w', libver=sys.argv[2]) as f:
    f.create_dataset('g/x', data=np.arange(5, dtype='<u2'), compression='gzip', shuffle=True)
    f['g'].attrs['name'] = 'kanal µ'
    f['g'].attrs['flags'] = np.array([True, False])
)"),
                        {file, QLatin1String(libver)});
        SCOPED_TRACE(libver);
        // Opened for writing because an attribute is added at the end of the pass.
        File f = File::open(file, File::Mode::ReadWrite);
        Group g = f.group(QStringLiteral("g"));
        EXPECT_EQ(g.dataset(QStringLiteral("x")).read<std::uint16_t>(), (std::vector<std::uint16_t>{0, 1, 2, 3, 4}));
        // h5py uses level 4 when gzip is requested without one.
        EXPECT_EQ(g.dataset(QStringLiteral("x")).filters(), Filters::deflate(4));
        EXPECT_EQ(g.attrs().readText(QStringLiteral("name")), QStringLiteral("kanal µ"));
        EXPECT_EQ(g.attrs().readValue(QStringLiteral("flags")), Value(List{Value(true), Value(false)}));
        // Adding to a group that h5py created tests modification of foreign object headers in both
        // formats, not just reading them.
        g.attrs().writeInt(QStringLiteral("added"), 5);
        EXPECT_EQ(g.attrs().readInt(QStringLiteral("added")), 5);
    }
}

} // namespace
