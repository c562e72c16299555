// The data store of a project folder: both measurement item kinds written and read
// back, read by h5py as an outside reader, older layouts and broken stores.
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmspe.h"

#include "core/errors.h"
#include "core/json.h"
#include "h5/h5.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace velmora;

namespace {

// fs is an integer while lowpassfilter is a whole number held as a double, so each record built
// here takes both kinds of number through the store beside its texts.
Record channelInfo(const QString &name, const QString &unit)
{
    return Record{{QStringLiteral("channelname"), name},
                  {QStringLiteral("unit"), unit},
                  {QStringLiteral("offset"), 0.25},
                  {QStringLiteral("fs"), 250000},
                  {QStringLiteral("lowpassfilter"), 10000.0}};
}

// Each value is computed in double and then cast to T, so i * scale has to fit T: the int16 ramp
// of 1000 steps at -3 ends at -2997, and the float ramp at 0.5 ends at 499.5, which float32 holds
// exactly.
template <class T>
NdArray rampOf(size_t n, double scale)
{
    std::vector<T> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = T(double(i) * scale);
    return NdArray::fromVector(std::move(v));
}

// The vector fixes the channel order: channels enter the map one by one as listed, and the tests
// compare that order after loading.
VlmDataSweep sweepOf(const QString &name, std::vector<std::pair<QString, VlmChannel>> channels)
{
    ChannelMap m;
    for (auto &c : channels)
        m.insert(c.first, c.second);
    return VlmDataSweep(std::move(m), name);
}

// Two sweeps of a float32 current and an int16 voltage; the TDMS-like record of the
// current carries extra keys and lacks the low-pass value.
std::shared_ptr<VlmSamData> sampledItem()
{
    auto item = std::make_shared<VlmSamData>();
    // The record has a non-ASCII file name, an integer, a fraction and a null, so text encoding
    // and the difference between a null and an absent key both get tested.
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("µ-run.abf")},
                             {QStringLiteral("filedate"), 20240131},
                             {QStringLiteral("gain"), 2.5},
                             {QStringLiteral("note"), Value()}});
    // sweep1 goes in before sweep0 on purpose: a loader that sorted by name instead of using the
    // stored list would return them the other way round.
    for (const QString &sweep : {QStringLiteral("sweep1"), QStringLiteral("sweep0")}) {
        Record current = channelInfo(QStringLiteral("Current"), QStringLiteral("pA"));
        // Taking the key out again gives the two channels of a sweep different sets of keys, so
        // records have to be stored per channel and not by a fixed set of fields.
        current.remove(QStringLiteral("lowpassfilter"));
        current.insert(QStringLiteral("wf_increment"), 4e-6);
        current.insert(QStringLiteral("tags"), List{1, QStringLiteral("a")});
        current.insert(QStringLiteral("nested"), Record{{QStringLiteral("k"), true}});
        item->insert(sweep, sweepOf(sweep, {{QStringLiteral("Current"), VlmChannel(rampOf<float>(1000, 0.5), current)},
                                            {QStringLiteral("Voltage"),
                                             VlmChannel(rampOf<int16_t>(1000, -3),
                                                        channelInfo(QStringLiteral("Voltage"), QStringLiteral("mV")))}}));
    }
    return item;
}

// Fills the grid with 0, 1, 2 and so on up to rows * cols - 1, which makes totals easy to work
// out: grid(2, 4) sums to 28. The counter is a uint16, so more than 65536 cells would start again
// at 0.
NdArray grid(size_t rows, size_t cols)
{
    std::vector<uint16_t> v(rows * cols);
    std::iota(v.begin(), v.end(), uint16_t(0));
    return NdArray::fromVector(std::move(v), {rows, cols});
}

// The parts depend on each other: the wavelength vector has 8 entries, and x + width of each
// region stays within it (4 + 4 for roiB, 0 + 8 for roiA). Changing the vector's length or a
// region's x breaks the wavelength check of the round trip.
std::shared_ptr<VlmSpeData> spectrumItem()
{
    auto item = std::make_shared<VlmSpeData>();
    item->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("a.spe")},
                             {QStringLiteral("senserPixel"), List{8, 3}}});
    std::vector<double> w(8);
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = 500 + double(i);
    item->setWavelength(NdArray::fromVector(w));
    // Frames are inserted against their name order, as the sweeps of sampledItem are, to show that
    // frame order comes from a stored list.
    for (const QString &frame : {QStringLiteral("frame2"), QStringLiteral("frame1")}) {
        // Built anew for each frame because the map is moved into the frame at the end of the
        // pass.
        RegionMap regions;
        // Added out of name order; the store gives them back in name order.
        regions.insert(QStringLiteral("roiB"), VlmROI(grid(2, 4), Record{{QStringLiteral("x"), 4},
                                                                         {QStringLiteral("width"), 4},
                                                                         {QStringLiteral("xBinning"), 1}}));
        regions.insert(QStringLiteral("roiA"), VlmROI(grid(3, 8), Record{{QStringLiteral("x"), 0},
                                                                         {QStringLiteral("width"), 8},
                                                                         {QStringLiteral("xBinning"), 1}}));
        item->insert(frame, VlmSpeFrame(std::move(regions), frame));
    }
    return item;
}

// GoogleTest constructs a new fixture for each test, so no test sees a store another one wrote.
class DataStore : public ::testing::Test {
protected:
    test::TempDir dir;
    // Initialised from dir, so it must stay declared after it: members are initialised in
    // declaration order. It is only a file name until a test writes there.
    QString path = dir.file(QStringLiteral("Data.vlmdat"));
};

} // namespace

TEST_F(DataStore, RoundTripKeepsOrderTypesAndRecords)
{
    const auto sampled = sampledItem();
    const auto spectrum = spectrumItem();
    // An item with a file record but no sweeps must come back as an item of its own and not be
    // dropped for having no content.
    const auto empty = std::make_shared<VlmSamData>();
    empty->setFileinfo(Record{{QStringLiteral("filename"), QStringLiteral("none.dat")}});
    // Zeta before Alpha, with both item kinds mixed: neither sorting by name nor grouping by kind
    // would give this order back.
    savedatafolder(path, {{QStringLiteral("Zeta"), sampled}, {QStringLiteral("Alpha"), spectrum},
                          {QStringLiteral("Empty"), empty}});

    const DataItemList items = loaddatafolder(path);
    // ASSERT rather than EXPECT, since the lines below index the list and would read past its end
    // if an item were missing.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].first, QStringLiteral("Zeta"));
    EXPECT_EQ(items[1].first, QStringLiteral("Alpha"));
    EXPECT_EQ(items[2].first, QStringLiteral("Empty"));

    // The cast also tests the kind: an item loaded as the other class gives a null pointer, and
    // the ASSERT stops the test before it is dereferenced.
    auto back = std::dynamic_pointer_cast<VlmSamData>(items[0].second);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->fileinfo().identical(sampled->fileinfo()));
    EXPECT_EQ(back->sweeps(), (QStringList{"sweep1", "sweep0"}));
    for (const QString &sweep : back->sweeps()) {
        const VlmDataSweep &s = (*back)[sweep];
        EXPECT_EQ(s.sweepname(), sweep);
        EXPECT_EQ(s.channels(), (QStringList{"Current", "Voltage"}));
        for (const QString &ch : s.channels()) {
            // The loaded channel is looked up by the same sweep and channel name as the original,
            // so contents filed under the wrong name fail here even when the name lists agree.
            const VlmChannel &a = s[ch], &b = (*sampled)[sweep][ch];
            EXPECT_TRUE(a.data().identical(b.data())) << ch.toStdString();
            EXPECT_TRUE(a.info().identical(b.info())) << a.info().repr().toStdString();
        }
    }
    // The element types are also pinned to fixed values, so they do not rest only on the
    // comparison with the original arrays.
    EXPECT_EQ((*back)[QStringLiteral("sweep0")][QStringLiteral("Current")].data().dtype(), DType::Float32);
    EXPECT_EQ((*back)[QStringLiteral("sweep0")][QStringLiteral("Voltage")].data().dtype(), DType::Int16);
    EXPECT_EQ(back->memusage(), sampled->memusage());

    auto spe = std::dynamic_pointer_cast<VlmSpeData>(items[1].second);
    ASSERT_TRUE(spe);
    EXPECT_TRUE(spe->fileinfo().identical(spectrum->fileinfo()));
    EXPECT_EQ(spe->frames(), (QStringList{"frame2", "frame1"}));
    EXPECT_TRUE(spe->wavelength()->identical(*spectrum->wavelength()));
    for (const QString &frame : spe->frames()) {
        const VlmSpeFrame &f = (*spe)[frame];
        EXPECT_EQ(f.framename(), frame);
        // roiB was inserted first, yet roiA is expected first: regions come back in name order,
        // while sweeps, channels and frames keep their insertion order.
        EXPECT_EQ(f.rois(), (QStringList{"roiA", "roiB"}));
        for (const QString &roi : f.rois()) {
            const VlmROI &r = f[roi];
            EXPECT_TRUE(r.data().identical((*spectrum)[frame][roi].data()));
            EXPECT_TRUE(r.info().identical((*spectrum)[frame][roi].info()));
            // Every region holds the item's one wavelength vector.
            EXPECT_TRUE(r.storedwavelength()->sharesStorageWith(*spe->wavelength()));
        }
    }
    // The region's own wavelengths are a slice of the shared vector: x = 4 and width = 4 with a
    // binning of 1 select entries 4 to 7 of 500 + i, hence 504 to 507.
    EXPECT_EQ((*spe)[QStringLiteral("frame1")][QStringLiteral("roiB")].wavelength().toDoubleVector(),
              (std::vector<double>{504, 505, 506, 507}));

    auto none = std::dynamic_pointer_cast<VlmSamData>(items[2].second);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->sweepcounts(), 0);
    EXPECT_EQ(none->filename(), Value(QStringLiteral("none.dat")));
}

TEST_F(DataStore, LayoutAsAnOutsideReaderSeesIt)
{
    // Data3 has neither sweeps nor a file record set, which shows what the store writes for a bare
    // item.
    savedatafolder(path, {{QStringLiteral("Data1"), sampledItem()}, {QStringLiteral("Data2"), spectrumItem()},
                          {QStringLiteral("Data3"), std::make_shared<VlmSamData>()}});
    // h5py prints every node: groups with their attributes (JSON texts decoded),
    // datasets with dtype, shape, layout, filters and their values.
    const char *dump = R"(
import sys, json, h5py
out = {}
def attrs(obj):
    res = {}
    for k, v in obj.attrs.items():
        if isinstance(v, bytes):
            v = v.decode()
        res[k] = [type(v).__name__, json.loads(v) if isinstance(v, str) and k != 'vlmtype' else v]
    return res
def visit(name, obj):
    e = {'attrs': attrs(obj)}
    if isinstance(obj, h5py.Dataset):
        e.update(dtype=str(obj.dtype), shape=list(obj.shape), chunks=obj.chunks,
                 filters=sorted(obj._filters.keys()), values=obj[()].ravel().tolist()[:5],
                 total=float(obj[()].sum()))
    else:
        e['children'] = list(obj.keys())
    out['/' + name] = e
with h5py.File(sys.argv[1], 'r') as f:
    visit('', f)
    f.visititems(visit)
print(json.dumps(out))
)";
    // The script receives the store's path as sys.argv[1] and prints a single JSON object keyed by
    // node path. It visits the root itself, because h5py's visititems leaves out the group it is
    // called on.
    const QString text = test::runPython(QString::fromLatin1(dump), {path});
    ASSERT_FALSE(text.isEmpty());
    const Record nodes = json::read(text.toUtf8()).toRecord();
    // Returns a pair: index 0 is the Python type name of the attribute, index 1 its value. Texts
    // are already parsed from JSON there, apart from vlmtype, which is plain text. For the root's
    // datalist the pair is "str" and the list of item names.
    auto attr = [&](const char *node, const char *name) {
        return nodes.at(QString::fromUtf8(node)).toRecord().at(QStringLiteral("attrs")).toRecord().at(QString::fromUtf8(name)).toList();
    };
    // Reads an entry the script stored beside the attributes, such as dtype, shape or total for
    // arrays and children for groups.
    auto field = [&](const char *node, const char *name) {
        return nodes.at(QString::fromUtf8(node)).toRecord().at(QString::fromUtf8(name));
    };

    EXPECT_EQ(attr("/", "datalist")[1], Value(List{"Data1", "Data2", "Data3"}));
    // The script decodes bytes before it notes the type, so "str" means that the attribute is
    // text, as opposed to a number or an HDF5 array.
    EXPECT_EQ(attr("/", "datalist")[0], Value("str"));
    EXPECT_EQ(attr("/Data1", "vlmtype")[1], Value("sampleData"));
    EXPECT_EQ(attr("/Data2", "vlmtype")[1], Value("speData"));
    EXPECT_EQ(attr("/Data1", "fileinfo")[1],
              Value(Record{{"filename", QStringLiteral("µ-run.abf")}, {"filedate", 20240131}, {"gain", 2.5}, {"note", Value()}}));
    EXPECT_EQ(attr("/Data1", "sweeplist")[1], Value(List{"sweep1", "sweep0"}));
    // The list is written even when it is empty, so a reader can tell an item without sweeps from
    // an older store that has no list at all.
    EXPECT_EQ(attr("/Data3", "sweeplist")[1], Value(List{}));
    EXPECT_EQ(field("/Data3", "children"), Value(List{}));
    EXPECT_EQ(attr("/Data1/sweep0", "channellist")[1], Value(List{"Current", "Voltage"}));
    const Record current = attr("/Data1/sweep0", "Current")[1].toRecord();
    // Compares the order of the keys as well: Python keeps the order of a JSON object both when
    // parsing and when printing, so the order seen is the one in the file.
    EXPECT_EQ(current.keys(), (QStringList{"channelname", "unit", "offset", "fs", "wf_increment", "tags", "nested"}));
    EXPECT_EQ(current.at(QStringLiteral("nested")), Value(Record{{"k", true}}));

    // Samples: their own element type, whole, contiguous and not compressed.
    EXPECT_EQ(field("/Data1/sweep0/Current", "dtype"), Value("float32"));
    EXPECT_EQ(field("/Data1/sweep0/Current", "shape"), Value(List{1000}));
    // h5py reports chunks as None for a dataset that is not chunked, which arrives here as a JSON
    // null.
    EXPECT_TRUE(field("/Data1/sweep0/Current", "chunks").isNull());
    EXPECT_EQ(field("/Data1/sweep0/Current", "filters"), Value(List{}));
    EXPECT_EQ(field("/Data1/sweep0/Current", "total"), Value(249750.0));   // 0.5 * (0 + ... + 999)
    EXPECT_EQ(field("/Data1/sweep1/Voltage", "dtype"), Value("int16"));
    // The script keeps only the first five values of each array; total and shape cover the rest.
    EXPECT_EQ(field("/Data1/sweep1/Voltage", "values"), Value(List{0, -3, -6, -9, -12}));

    EXPECT_EQ(attr("/Data2", "framelist")[1], Value(List{"frame2", "frame1"}));
    EXPECT_EQ(field("/Data2/wavelength", "dtype"), Value("float64"));
    EXPECT_EQ(field("/Data2/wavelength", "values"), Value(List{500.0, 501.0, 502.0, 503.0, 504.0}));
    EXPECT_EQ(field("/Data2/frame1", "children"), Value(List{"roiA", "roiB"}));
    // One record per region accounts for both attributes, which leaves no list of region names on
    // the frame. This fits regions coming back in name order and not in the order they were added.
    EXPECT_TRUE(field("/Data2/frame1", "attrs").toRecord().keys().size() == 2);
    EXPECT_EQ(field("/Data2/frame1/roiB", "dtype"), Value("uint16"));
    EXPECT_EQ(field("/Data2/frame1/roiB", "shape"), Value(List{2, 4}));
    // 0 + 1 + ... + 7, the whole of grid(2, 4).
    EXPECT_EQ(field("/Data2/frame1/roiB", "total"), Value(28.0));
    EXPECT_EQ(attr("/Data2/frame1", "roiB")[1], Value(Record{{"x", 4}, {"width", 4}, {"xBinning", 1}}));
}

// A refusal while saving must come out of savedatafolder as an Error and not be swallowed,
// otherwise a caller would take the data as stored.
TEST_F(DataStore, NamesTheStoreRefusesReachTheCaller)
{
    struct Case {
        const char *what;
        // A function and not a finished item, so that each case builds its own data when its turn
        // comes and can alter it freely.
        std::function<std::shared_ptr<VlmDataItem>()> item;
    };
    const Case cases[] = {
        {"channel named like the list attribute",
         [] {
             auto d = std::make_shared<VlmSamData>();
             // Channel records are attributes of the sweep group under the channel's name, the
             // same place that holds the channellist attribute, so this name would claim one
             // attribute twice.
             d->insert(QStringLiteral("s"), sweepOf(QStringLiteral("s"),
                                                    {{QStringLiteral("channellist"), VlmChannel(rampOf<float>(3, 1), Record{})}}));
             return d;
         }},
        {"frame named wavelength",
         [] {
             auto d = spectrumItem();
             // Frames are groups directly below the item, next to its wavelength array, so a frame
             // of this name would collide with that array.
             d->insert(QStringLiteral("wavelength"), VlmSpeFrame(RegionMap{}, QStringLiteral("wavelength")));
             return d;
         }},
        {"spectrum without wavelength",
         [] {
             auto d = spectrumItem();
             d->setWavelength(std::nullopt);
             return d;
         }},
    };
    for (const Case &c : cases) {
        EXPECT_THROW(savedatafolder(path, {{QStringLiteral("Data1"), c.item()}}), Error) << c.what;
    }
    // Unlike the names of sweeps, channels, frames and regions, an item name with a "/" is refused
    // and not encoded.
    EXPECT_THROW(savedatafolder(path, {{QStringLiteral("bad/item"), sampledItem()}}), Error);
}

// Sweep, channel, frame and region names that are no path component of the store (a "/"
// in them, as imported channels often have, or "" and ".") are written under an encoded node
// and come back as they were, beside names that merely look encoded; an outside reader
// sees one array per channel and the names themselves in the lists and attributes.
TEST_F(DataStore, NamesThatAreNoPathComponentComeBackAsTheyWere)
{
    // Covers a "/" inside a name, a plain name, a name that already reads like an encoded "/", and
    // the two names HDF5 cannot use for a link, "." and the empty one.
    const QStringList sweepnames{"run/1", "sweep0", "%2F", ".", ""};
    const QStringList channelnames{"I/pA", "50%", "a%2Fb", ".", "V/mV/x"};
    auto sampled = std::make_shared<VlmSamData>();
    for (const QString &sweep : sweepnames) {
        std::vector<std::pair<QString, VlmChannel>> channels;
        // The slope grows by one with each channel, from 1 to 5, so two channels of a sweep that
        // swapped arrays would be noticed.
        double scale = 1;
        for (const QString &ch : channelnames)
            channels.emplace_back(ch, VlmChannel(rampOf<float>(5, scale++), channelInfo(ch, QStringLiteral("pA"))));
        sampled->insert(sweep, sweepOf(sweep, std::move(channels)));
    }
    auto spectrum = spectrumItem();
    // r/1 is encoded to r%2F1, so the literal r%2F1x beside it shows that a name containing the
    // same sequence is left as it is and not decoded on loading.
    for (const QString &region : {QStringLiteral("r/1"), QStringLiteral("r%2F1x"), QStringLiteral("%")})
        (*spectrum)[QStringLiteral("frame1")].regionmap().insert(region, VlmROI(grid(1, 2), Record{{"name", region}}));
    spectrum->insert(QStringLiteral("f/2"), (*spectrum)[QStringLiteral("frame2")]);
    savedatafolder(path, {{QStringLiteral("Data1"), sampled}, {QStringLiteral("Data2"), spectrum}});

    const DataItemList items = loaddatafolder(path);
    ASSERT_EQ(items.size(), 2u);
    auto back = std::dynamic_pointer_cast<VlmSamData>(items[0].second);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sweeps(), sweepnames);
    for (const QString &sweep : sweepnames) {
        EXPECT_EQ((*back)[sweep].channels(), channelnames);
        for (const QString &ch : channelnames) {
            EXPECT_TRUE((*back)[sweep][ch].data().identical((*sampled)[sweep][ch].data())) << ch.toStdString();
            EXPECT_TRUE((*back)[sweep][ch].info().identical((*sampled)[sweep][ch].info())) << ch.toStdString();
        }
    }
    auto spe = std::dynamic_pointer_cast<VlmSpeData>(items[1].second);
    ASSERT_TRUE(spe);
    EXPECT_EQ(spe->frames(), spectrum->frames());
    for (const QString &frame : spectrum->frames()) {
        QStringList expected = (*spectrum)[frame].rois();
        QStringList got = (*spe)[frame].rois();
        // Both lists are sorted first, because the item in memory keeps the order of insertion
        // while the loaded one has regions in name order; only the set of names is compared.
        expected.sort();
        got.sort();
        EXPECT_EQ(got, expected) << frame.toStdString();
        for (const QString &roi : expected) {
            EXPECT_TRUE((*spe)[frame][roi].data().identical((*spectrum)[frame][roi].data())) << roi.toStdString();
            EXPECT_TRUE((*spe)[frame][roi].info().identical((*spectrum)[frame][roi].info())) << roi.toStdString();
        }
    }

    // h5py: one array per channel (no group "I" holding "pA"), the lists and the
    // records under the names themselves.
    const char *dump = R"(
import sys, json, h5py
with h5py.File(sys.argv[1], 'r') as f:
    s = f['Data1']['run%2F1']
    print(json.dumps({'sweeps': sorted(f['Data1'].keys()),
                      'nodes': sorted((k, isinstance(v, h5py.Dataset)) for k, v in s.items()),
                      'list': json.loads(s.attrs['channellist']),
                      'attrs': sorted(k for k in s.attrs.keys() if k != 'channellist'),
                      'sweeplist': json.loads(f['Data1'].attrs['sweeplist']),
                      'regions': sorted(f['Data2']['frame1'].keys())}))
)";
    // The script opens the sweep run/1 through its encoded node run%2F1, so a store that had
    // nested a group "1" inside "run" would already fail at that lookup.
    const QString text = test::runPython(QString::fromLatin1(dump), {path});
    ASSERT_FALSE(text.isEmpty());
    const Record seen = json::read(text.toUtf8()).toRecord();
    // In sorted order these are the nodes of "", ".", "%2F", "run/1" and "sweep0". Only names that
    // cannot be a path component change; the literal "%2F" keeps its own text as its node.
    EXPECT_EQ(seen.at("sweeps"), Value(List{"%00", "%2E", "%2F", "run%2F1", "sweep0"}));
    // Each pair holds a node name and whether it is a dataset; Python's tuples arrive as JSON
    // lists. "50%" and "a%2Fb" are valid link names and stay unencoded.
    EXPECT_EQ(seen.at("nodes"), Value(List{List{"%2E", true}, List{"50%", true}, List{"I%2FpA", true},
                                           List{"V%2FmV%2Fx", true}, List{"a%2Fb", true}}));
    EXPECT_EQ(seen.at("list"), Value(List{"I/pA", "50%", "a%2Fb", ".", "V/mV/x"}));
    // Attribute names are not paths in HDF5, so a "/" or "." needs no encoding there and the
    // records sit under the real channel names.
    EXPECT_EQ(seen.at("attrs"), Value(List{".", "50%", "I/pA", "V/mV/x", "a%2Fb"}));
    EXPECT_EQ(seen.at("sweeplist"), Value(List{"run/1", "sweep0", "%2F", ".", ""}));
    EXPECT_EQ(seen.at("regions"), Value(List{"%", "r%2F1", "r%2F1x", "roiA", "roiB"}));
}

TEST_F(DataStore, OlderStoresFollowTheNumbersInTheirNames)
{
    {
        // The block ends the lifetime of f, and of the groups opened from it, before
        // loaddatafolder opens the same path.
        h5::File f = h5::File::create(path);
        // Data10 is created first and also sorts first as text, since "1" comes before "2". Only
        // comparing the numbers gives Data2, Data7, Data10.
        for (const char *name : {"Data10", "Data2"}) {
            h5::Group item = f.root().createGroup(QString::fromLatin1(name));
            item.attrs().write(QStringLiteral("fileinfo"), Value(Record{{QStringLiteral("filename"), name}}));
            item.attrs().writeText(QStringLiteral("vlmtype"), QStringLiteral("sampleData"));
            // No "sweeplist": sweeps by number; no "channellist": channels by name.
            for (const char *sweep : {"sweep10", "sweep9"}) {
                h5::Group s = item.createGroup(QString::fromLatin1(sweep));
                for (const char *ch : {"b", "a"}) {
                    s.createArray(QString::fromLatin1(ch), std::vector<double>{1, 2});
                    s.attrs().write(QString::fromLatin1(ch), Value(channelInfo(QString::fromLatin1(ch), "pA")));
                }
            }
        }
        // Created last but expected in the middle, which rules out creation order; its number is
        // also ranked together with those of the sampled items, whatever the kind.
        h5::Group spe = f.root().createGroup(QStringLiteral("Data7"));
        spe.attrs().write(QStringLiteral("fileinfo"), Value(Record{}));
        spe.attrs().writeText(QStringLiteral("vlmtype"), QStringLiteral("speData"));
        spe.createArray(QStringLiteral("wavelength"), std::vector<double>{1, 2, 3});
        for (const char *frame : {"frame11", "frame3"})
            spe.createGroup(QString::fromLatin1(frame));
    }
    // 2.3.9 becomes 239, which makes the loader order items, sweeps and frames by the numbers in
    // their names and channels by name, without asking for the lists.
    const DataItemList items = loaddatafolder(path, storeversion(QStringLiteral("2.3.9")));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].first, QStringLiteral("Data2"));
    EXPECT_EQ(items[1].first, QStringLiteral("Data7"));
    EXPECT_EQ(items[2].first, QStringLiteral("Data10"));
    auto d = std::dynamic_pointer_cast<VlmSamData>(items[0].second);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->sweeps(), (QStringList{"sweep9", "sweep10"}));
    EXPECT_EQ((*d)[QStringLiteral("sweep9")].channels(), (QStringList{"a", "b"}));
    auto spe = std::dynamic_pointer_cast<VlmSpeData>(items[1].second);
    ASSERT_TRUE(spe);
    EXPECT_EQ(spe->frames(), (QStringList{"frame3", "frame11"}));

    // A current project reads the lists, which these stores lack: without "datalist"
    // the items follow the store (with a warning), without "channellist" the sweep fails.
    test::LogCapture log;
    // Without a version argument the store is read as a current one. The capture has to exist
    // before this call, as the warning about the data list is logged on the way to the exception.
    EXPECT_THROW(loaddatafolder(path), Error);
    EXPECT_TRUE(log.contains(QStringLiteral("the data list of")));
}

TEST_F(DataStore, ItemKindDecidesTheLoader)
{
    {
        h5::File f = h5::File::create(path);
        // All three items are listed, so the one absent from the result was left out because of
        // its kind and not because it was unknown to the list.
        f.attrs().write(QStringLiteral("datalist"), Value(List{"untyped", "other", "wrong"}));
        for (const char *name : {"untyped", "other", "wrong"}) {
            h5::Group item = f.root().createGroup(QString::fromLatin1(name));
            item.attrs().write(QStringLiteral("fileinfo"), Value(Record{{QStringLiteral("filename"), name}}));
            // An empty sweep list is enough for a sampled-signal item. None of the groups has a
            // frame list or a wavelength array, so "wrong" has nothing a spectrum consists of.
            item.attrs().write(QStringLiteral("sweeplist"), Value(List{}));
        }
        // A kind with no loader here: the item is passed over and the items around it still load.
        f.group(QStringLiteral("other")).attrs().writeText(QStringLiteral("vlmtype"), QStringLiteral("tableData"));
        // Marked as a spectrum but holding a sampled-signal item: tried once more so.
        f.group(QStringLiteral("wrong")).attrs().writeText(QStringLiteral("vlmtype"), QStringLiteral("speData"));
    }
    const DataItemList items = loaddatafolder(path);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].first, QStringLiteral("untyped"));
    // An item without a vlmtype attribute is taken as sampled signals.
    EXPECT_EQ(items[0].second->vlmtype(), QStringLiteral("sampleData"));
    EXPECT_EQ(items[1].first, QStringLiteral("wrong"));
    EXPECT_EQ(items[1].second->vlmtype(), QStringLiteral("sampleData"));
}

TEST_F(DataStore, BrokenStoresAreClearErrors)
{
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no HDF5 file");
    // Closing flushes the text to disk before the loader opens the file.
    junk.close();
    EXPECT_THROW(loaddatafolder(path), FormatError);

    // Defects inside one sweep group.
    struct Case {
        const char *what;
        const char *kind;
        std::function<void(const h5::Group &sweep)> damage;
    };
    // The cases divide by kind: something missing, be it record or array, is an IOError, while
    // something present in the wrong form is a FormatError. The replacing cases remove the old
    // array first, because HDF5 does not allow a second link of the same name in a group.
    const Case cases[] = {
        {"channel without its record", "IOError", [](const h5::Group &s) { s.attrs().remove(QStringLiteral("Current")); }},
        {"listed channel without array", "IOError", [](const h5::Group &s) { s.remove(QStringLiteral("Current")); }},
        {"channel of texts", "FormatError",
         [](const h5::Group &s) {
             s.remove(QStringLiteral("Current"));
             s.createTextArray(QStringLiteral("Current"), {QStringLiteral("x")});
         }},
        {"two-dimensional channel", "FormatError",
         [](const h5::Group &s) {
             s.remove(QStringLiteral("Current"));
             const double v[4] = {1, 2, 3, 4};
             s.createArray(QStringLiteral("Current"), v, {2, 2});
         }},
        {"record that is no record", "FormatError",
         [](const h5::Group &s) { s.attrs().writeText(QStringLiteral("Current"), QStringLiteral("{broken")); }},
    };
    for (const Case &c : cases) {
        // Saving anew for each case replaces the junk file or the store damaged by the previous
        // case, so defects do not add up.
        savedatafolder(path, {{QStringLiteral("Data1"), sampledItem()}});
        {
            // The inner block destroys the writing handle before the load below opens the file
            // again.
            h5::File f = h5::File::open(path, h5::File::Mode::ReadWrite);
            c.damage(f.group(QStringLiteral("Data1/sweep0")));
        }
        // A try block instead of EXPECT_THROW, because the kind and the message of the error are
        // checked too. A load that succeeds is recorded as a failure and the loop goes on with the
        // next case.
        try {
            loaddatafolder(path);
            ADD_FAILURE() << c.what;
        } catch (const Error &e) {
            EXPECT_STREQ(e.kind(), c.kind) << c.what;
            // sweep1 is left intact, so the message has to name the group that is really broken.
            EXPECT_TRUE(e.message().contains(QStringLiteral("/Data1/sweep0"))) << e.what();
        }
    }
}

// The digits are joined without padding, so 2.10.1 gives the four-digit 2101. Text other than
// digits and dots, such as a leading comparison sign, is rejected and not skipped.
TEST(StoreVersion, DotsRemoved)
{
    EXPECT_EQ(storeversion(QStringLiteral("2.4.0")), 240);
    EXPECT_EQ(storeversion(QStringLiteral("2.3.9")), 239);
    EXPECT_EQ(storeversion(QStringLiteral("2.10.1")), 2101);
    EXPECT_THROW(storeversion(QStringLiteral("< 2.0.2")), ValueError);
}

// A name beside another name that is its encoded node ("a/b" and "a%2Fb", "." and "%2E",
// "" and "%00", and a third that is the node the second would get next) keeps a node
// of its own: every sweep, channel, frame and region comes back under its own name
// with its own values.
TEST_F(DataStore, NamesBesideTheirEncodedNodesKeepTheirOwnValues)
{
    // Both orders occur: "a%2Fb" stands before the "a/b" that would encode to it, while "/" stands
    // before the literal "%2F". Nodes must therefore stay distinct whichever of the two is written
    // first.
    const QStringList names{"a%2Fb", "a/b", "a%2Fb%~1", "%2E", ".", "%00", "", "/", "%2F"};
    auto sampled = std::make_shared<VlmSamData>();
    // Runs on across all sweeps: 9 sweeps of 8 channels give 72 different slopes, so an array that
    // ended up under any other sweep or channel is detected. The empty name serves for sweeps and
    // frames only.
    double scale = 1;
    for (const QString &sweep : names) {
        std::vector<std::pair<QString, VlmChannel>> channels;
        for (const QString &ch : names)
            if (!ch.isEmpty())
                channels.emplace_back(ch, VlmChannel(rampOf<double>(4, scale++), channelInfo(ch, sweep)));
        sampled->insert(sweep, sweepOf(sweep, std::move(channels)));
    }
    auto spectrum = spectrumItem();
    const VlmSpeFrame frame = (*spectrum)[QStringLiteral("frame1")];
    for (const QString &name : names) {
        // Every frame starts from frame1's two regions, and each added one is as wide as 2 plus
        // the regions already present. The eight new grids are thus 4 to 11 columns wide and
        // differ within a frame; the record's "frame" entry tells equal grids of different frames
        // apart.
        VlmSpeFrame copy = frame;
        for (const QString &region : names)
            if (!region.isEmpty())
                copy.regionmap().insert(region, VlmROI(grid(1, 2 + copy.regionmap().size()),
                                                       Record{{"name", region}, {"frame", name}}));
        spectrum->insert(name, copy);
    }
    savedatafolder(path, {{QStringLiteral("Data1"), sampled}, {QStringLiteral("Data2"), spectrum}});

    const DataItemList items = loaddatafolder(path);
    ASSERT_EQ(items.size(), 2u);
    auto back = std::dynamic_pointer_cast<VlmSamData>(items[0].second);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sweeps(), sampled->sweeps());
    for (const QString &sweep : sampled->sweeps()) {
        EXPECT_EQ((*back)[sweep].channels(), (*sampled)[sweep].channels());
        for (const QString &ch : (*sampled)[sweep].channels()) {
            EXPECT_TRUE((*back)[sweep][ch].data().identical((*sampled)[sweep][ch].data()))
                << sweep.toStdString() << " " << ch.toStdString();
            EXPECT_TRUE((*back)[sweep][ch].info().identical((*sampled)[sweep][ch].info()))
                << sweep.toStdString() << " " << ch.toStdString();
        }
    }
    auto spe = std::dynamic_pointer_cast<VlmSpeData>(items[1].second);
    ASSERT_TRUE(spe);
    // The nine new frames follow frame2 and frame1, and the whole order of eleven has to survive.
    EXPECT_EQ(spe->frames(), spectrum->frames());
    for (const QString &name : spectrum->frames()) {
        QStringList expected = (*spectrum)[name].rois();
        QStringList got = (*spe)[name].rois();
        expected.sort();
        got.sort();
        EXPECT_EQ(got, expected) << name.toStdString();
        for (const QString &roi : expected) {
            EXPECT_TRUE((*spe)[name][roi].data().identical((*spectrum)[name][roi].data()))
                << name.toStdString() << " " << roi.toStdString();
            EXPECT_TRUE((*spe)[name][roi].info().identical((*spectrum)[name][roi].info()))
                << name.toStdString() << " " << roi.toStdString();
        }
    }
}
