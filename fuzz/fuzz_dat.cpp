// libFuzzer target: raw 32-bit float sample files through their reader, and the
// loaded channel through what the program does with it next.
//
// Input: one option byte, two 16-bit positions (little-endian), then the file's bytes.
// Shorter inputs are the file alone, read with the defaults.
//   option bits 0-2: the sampling rate (500000, 1, 0, -1, 250000, 2^40, int64 max, min)
//   option bits 3-4: the unit ("pA", "", "nA", a Chinese one)
//   option bits 5-6: the route (the reader itself, the loading front end by the ".dat"
//                    suffix, a reader without a file name, a file that does not exist)
//   option bit 7:    read the file twice (each read maps it afresh)
// The positions choose a sample to show and the range removed from a copy.
//
// Besides crashes, the target stops (abort) when the reader loses or changes a value:
// the channel must hold exactly the file's floats, bit for bit, a removal must leave
// the other samples, and nothing may be written into the file.
#include "fuzz_common.h"

#include "velmora/fileio/datafileio/puredatarw.h"
#include "velmora/fileio/fileunifiedgateway.h"

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using velmora::NdArray;
using velmora::VlmChannel;
using velmora::VlmSamData;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The channel holds the file's floats bit for bit, with the reader's options.
void checkChannel(const VlmChannel &ch, const std::uint8_t *file, size_t size, qint64 fs, const QString &unit)
{
    check(ch.size() == qint64(size / 4));
    check(ch.data().dtype() == velmora::DType::Float32);
    check(std::memcmp(ch.data().rawData(), file, size) == 0);
    check(ch.chname() == QLatin1String("Current"));
    check(ch.unit() == unit);
    check(ch.info().at(QStringLiteral("fs")).toInt() == fs);
}

// What the program does with a loaded channel: the information text, the statistics
// (every sample read through the mapping), one value shown, a section taken, and
// samples removed from a copy (the first write takes the values out of the mapping).
void useChannel(VlmChannel &ch, const std::uint8_t *file, size_t size, unsigned a, unsigned b)
{
    const qint64 n = ch.size();
    (void)ch.info_totext();
    const double lo = ch.min(), hi = ch.max(), mean = ch.mean(), sd = ch.std();
    (void)lo, (void)hi, (void)mean, (void)sd;
    try {
        (void)ch.valuestr(qint64(a % (n + 1)));   // n itself is one past the end
    } catch (const velmora::Error &) {
        check(qint64(a % (n + 1)) == n);
    }
    try {
        const std::vector<double> t = ch.timeseq();
        check(qint64(t.size()) == n);
    } catch (const velmora::Error &) {
        check(ch.fs() == 0);
    }
    const qint64 start = qint64(a % (n + 1)), stop = qint64(b % (n + 1));
    const VlmChannel section = ch[velmora::PySlice{start, stop}];
    check(section.size() == std::max<qint64>(0, stop - start));

    VlmChannel copy = ch.deepcopy();
    copy.dropdata(start, stop);
    // What stays: the samples outside [start, stop) that are not NaN, in order.
    std::vector<float> kept;
    const float *values = reinterpret_cast<const float *>(file);
    for (qint64 i = 0; i < n; ++i) {
        float v;
        std::memcpy(&v, values + i, sizeof v);
        if ((i < start || i >= stop) && !std::isnan(v))
            kept.push_back(v);
    }
    check(copy.size() == qint64(kept.size()));
    const float *left = copy.data().data<float>();
    for (size_t i = 0; i < kept.size(); ++i)
        check(sameBits(left[i], kept[i]));
    // A write into the loaded channel itself.
    if (n > 0) {
        float *w = ch.data().mutableData<float>();
        w[0] = 42.0f;
        check(ch.data().at(0) == 42.0);
    }
    (void)size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    static const qint64 rates[8] = {500000, 1, 0, -1, 250000, qint64(1) << 40, std::numeric_limits<qint64>::max(),
                                    std::numeric_limits<qint64>::min()};
    static const QString units[4] = {QStringLiteral("pA"), QString(), QStringLiteral("nA"), QStringLiteral("电流")};
    std::uint8_t option = 0;
    unsigned a = 0, b = 0;
    if (size >= 5) {
        option = data[0];
        a = unsigned(data[1]) | unsigned(data[2]) << 8;
        b = unsigned(data[3]) | unsigned(data[4]) << 8;
        data += 5;
        size -= 5;
    }
    const qint64 fs = rates[option & 7];
    const QString unit = units[(option >> 3) & 3];
    const int route = (option >> 5) & 3;
    const int reads = option & 0x80 ? 2 : 1;
    const QString path = velmora::fuzz::scratchFile(".dat", data, size);
    const bool valid = size > 0 && size % 4 == 0;

    for (int r = 0; r < reads; ++r) {
        std::shared_ptr<VlmSamData> item;
        qint64 wantFs = fs;
        QString wantUnit = unit;
        try {
            switch (route) {
            case 0: item = velmora::PureData_io(path, fs, unit).read(); break;
            case 1: {
                // The front end gives the reader the file name alone: its defaults hold.
                const velmora::LoadResult res = velmora::DataLoad(path).read();
                check(res.flag == valid && res.flag == bool(res.data));
                item = std::dynamic_pointer_cast<VlmSamData>(res.data);
                check(bool(item) == valid);
                wantFs = 500000;
                wantUnit = QStringLiteral("pA");
                break;
            }
            case 2: item = velmora::PureData_io(std::nullopt, fs, unit).read(); check(false); break;
            default: item = velmora::PureData_io(path + QStringLiteral(".missing"), fs, unit).read(); check(false); break;
            }
        } catch (const velmora::Error &) {
            check(!valid || route >= 2);
            continue;
        }
        if (!item)
            continue;
        check(valid);
        check(item->sweeps() == QStringList{QStringLiteral("sweep0")});
        check(item->fileinfo().at(QStringLiteral("filename")).toString() == path);
        (void)item->fileinfo_totext();
        (void)item->memusage();
        VlmChannel &ch = (*item)[QStringLiteral("sweep0")][QStringLiteral("Current")];
        checkChannel(ch, data, size, wantFs, wantUnit);
        // The mapping lives as long as an array holds it, not as long as the item.
        NdArray kept = ch.data();
        VlmChannel channel = ch;
        item.reset();
        check(std::memcmp(kept.rawData(), data, size) == 0);
        try {
            useChannel(channel, data, size, a, b);
        } catch (const velmora::Error &) {
            // Statistics and time values refuse what they cannot give (rate 0).
        }
        // The write went to memory: the file and the other array are as they were.
        check(std::memcmp(kept.rawData(), data, size) == 0);
    }
    QFile back(path);
    check(back.open(QIODevice::ReadOnly) && back.readAll() == QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
