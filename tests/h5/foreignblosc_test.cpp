// One-dimensional Blosc datasets written by another program (HDF5's C library
// with the Blosc filter as PyTables sets it, oldest file format): whole reads
// and blocks agree with what was written, from a file, a file image, a file
// with a user block and a file open for writing; a chunk Blosc could not
// shrink (stored with the filter skipped), the partial last chunk, a type
// conversion and reads from several threads at once agree too; damaged chunk
// records and frames are FormatErrors, never reads beyond the file.
#include "h5/h5.h"

#include "core/errors.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <hdf5.h>

#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using namespace velmora;
using namespace velmora::h5;

namespace {

constexpr hsize_t kChunk = 4096;
constexpr hsize_t kLength = 5 * kChunk + 123;   // the last chunk holds 123 samples
constexpr hsize_t kRawChunk = 2;                // random bits: Blosc cannot shrink it

std::vector<float> samples()
{
    std::vector<float> x(kLength);
    std::mt19937 rng(7);
    for (hsize_t i = 0; i < kLength; ++i) {
        if (i / kChunk == kRawChunk) {
            std::uint32_t bits = rng();
            if ((bits & 0x7f800000u) == 0x7f800000u || (bits & 0x7f800000u) == 0)
                bits ^= 0x40000000u;   // finite and normal: every bit but these random
            std::memcpy(&x[i], &bits, 4);
        } else {
            x[i] = float(int(i % 97) - 40) * 0.25f;
        }
    }
    return x;
}

struct ChunkRecord {
    haddr_t address = HADDR_UNDEF;
    hsize_t size = 0;
    unsigned mask = 0;
};

// Writes x as the float32 dataset "current" with PyTables' Blosc filter
// settings (optional filter, level 9, shuffle, blosclz) and returns the
// records of its chunks as HDF5 reports them.
std::vector<ChunkRecord> writeForeign(const QString &path, const std::vector<float> &x, hsize_t userblock = 0)
{
    // The layer registers the Blosc filter with HDF5 on first use.
    File::create(path).close();
    const QByteArray name = QFile::encodeName(path);
    const hid_t fcpl = H5Pcreate(H5P_FILE_CREATE);
    if (userblock) H5Pset_userblock(fcpl, userblock);
    const hid_t file = H5Fcreate(name.constData(), H5F_ACC_TRUNC, fcpl, H5P_DEFAULT);
    EXPECT_GE(file, 0);
    const hsize_t dims = x.size(), chunk = kChunk;
    const hid_t space = H5Screate_simple(1, &dims, nullptr);
    const hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_chunk(dcpl, 1, &chunk);
    const unsigned cd[7] = {2, 2, 4, unsigned(kChunk * 4), 9, 1, 0};
    EXPECT_GE(H5Pset_filter(dcpl, 32001, H5Z_FLAG_OPTIONAL, 7, cd), 0);
    const hid_t set = H5Dcreate2(file, "current", H5T_IEEE_F32LE, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
    EXPECT_GE(H5Dwrite(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, x.data()), 0);
    std::vector<ChunkRecord> records;
    for (hsize_t at = 0; at < dims; at += kChunk) {
        ChunkRecord r;
        EXPECT_GE(H5Dget_chunk_info_by_coord(set, &at, &r.mask, &r.address, &r.size), 0);
        records.push_back(r);
    }
    H5Dclose(set);
    H5Pclose(dcpl);
    H5Sclose(space);
    H5Fclose(file);
    H5Pclose(fcpl);
    return records;
}

std::vector<float> part(const std::vector<float> &x, size_t from, size_t count)
{
    return std::vector<float>(x.begin() + std::ptrdiff_t(from), x.begin() + std::ptrdiff_t(from + count));
}

class ForeignBlosc : public ::testing::Test {
protected:
    test::TempDir dir;
    const std::vector<float> x = samples();
};

} // namespace

TEST_F(ForeignBlosc, ReadsAgreeFromEveryKindOfSource)
{
    const QString plain = dir.file(QStringLiteral("plain.h5")), withBlock = dir.file(QStringLiteral("userblock.h5"));
    const std::vector<ChunkRecord> records = writeForeign(plain, x);
    ASSERT_EQ(records.size(), 6u);
    ASSERT_EQ(records[kRawChunk].mask & 1u, 1u) << "the random chunk was meant to be stored unfiltered";
    ASSERT_EQ(records[0].mask, 0u);
    ASSERT_LT(records[0].size, kChunk * 4);
    writeForeign(withBlock, x, 512);
    const QByteArray image = test::readBytes(plain), blockImage = test::readBytes(withBlock);

    const std::vector<std::pair<const char *, std::function<File()>>> sources = {
        {"file", [&] { return File::open(plain); }},
        {"file with a user block", [&] { return File::open(withBlock); }},
        {"image", [&] { return File::openImage(image.constData(), size_t(image.size()), nullptr, QStringLiteral("i")); }},
        {"image with a user block",
         [&] { return File::openImage(blockImage.constData(), size_t(blockImage.size()), nullptr, QStringLiteral("b")); }},
        {"file open for writing", [&] { return File::open(plain, File::Mode::ReadWrite); }},
    };
    // Blocks: inside one chunk, across a chunk edge, the unfiltered chunk
    // exactly and in part, the partial last chunk, the last sample, most of it.
    const std::vector<std::pair<size_t, size_t>> blocks = {
        {1, 10},          {kChunk - 5, 10},     {kRawChunk * kChunk, kChunk}, {kRawChunk * kChunk + 7, 100},
        {5 * kChunk, 123}, {kLength - 1, 1},    {100, kLength - 200},         {kChunk, 3 * kChunk},
    };
    for (const auto &[what, open] : sources) {
        SCOPED_TRACE(what);
        const File f = open();
        const Dataset d = f.dataset(QStringLiteral("current"));
        EXPECT_EQ(d.read<float>(), x);
        for (const auto &[from, count] : blocks) {
            SCOPED_TRACE(from);
            EXPECT_EQ(d.readSlice<float>({from}, {count}), part(x, from, count));
        }
        // A conversion goes through HDF5's filter and agrees with the fast path.
        const std::vector<double> wide = d.read<double>();
        ASSERT_EQ(wide.size(), x.size());
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(wide[i], double(x[i])) << i;
    }
}

TEST_F(ForeignBlosc, SeveralThreadsReadAtOnce)
{
    const QString path = dir.file(QStringLiteral("shared.h5"));
    writeForeign(path, x);
    const File f = File::open(path);
    std::vector<std::vector<float>> got(6);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < got.size(); ++t)
        readers.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k)
                got[t] = t % 2 ? f.dataset(QStringLiteral("current")).read<float>()
                               : File::open(path).dataset(QStringLiteral("current")).readSlice<float>({t}, {kLength - t});
        });
    for (std::thread &r : readers)
        r.join();
    for (size_t t = 0; t < got.size(); ++t)
        EXPECT_EQ(got[t], t % 2 ? x : part(x, t, kLength - t)) << t;
}

TEST_F(ForeignBlosc, DamagedChunksAreFormatErrors)
{
    const QString path = dir.file(QStringLiteral("intact.h5"));
    const std::vector<ChunkRecord> records = writeForeign(path, x);
    const QByteArray intact = test::readBytes(path);
    // The chunk B-tree of the oldest format has no checksum: "TREE", type 1,
    // level, entries, two siblings, then per chunk its key (stored size,
    // filter mask, offset and the element offset) and the chunk's address.
    const qsizetype tree = intact.indexOf(QByteArray("TREE\x01\x00", 6));
    ASSERT_GT(tree, 0);
    const auto key = [&](size_t chunk) { return tree + 24 + qsizetype(chunk) * (24 + 8); };
    const auto put = [](QByteArray &bytes, qsizetype at, std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xff);
    };
    const auto get = [&](qsizetype at, int width) {
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= std::uint64_t(std::uint8_t(intact[at + i])) << (8 * i);
        return v;
    };
    ASSERT_EQ(get(key(1), 4), records[1].size);
    ASSERT_EQ(get(key(1) + 24, 8), records[1].address);
    const std::uint64_t fileSize = std::uint64_t(intact.size());

    const std::vector<std::pair<const char *, std::function<void(QByteArray &)>>> damages = {
        {"chunk placed at the end of the file", [&](QByteArray &b) { put(b, key(1) + 24, fileSize - 16, 8); }},
        {"chunk placed beyond the file", [&](QByteArray &b) { put(b, key(3) + 24, std::uint64_t(1) << 40, 8); }},
        {"size larger than a frame can be", [&](QByteArray &b) { put(b, key(1), kChunk * 8, 4); }},
        {"last chunk larger than the file holds",
         [&](QByteArray &b) { put(b, key(5) + 24, fileSize - records[5].size / 2, 8); }},
        {"compressed chunk marked unfiltered", [&](QByteArray &b) { put(b, key(1) + 4, 1, 4); }},
        {"frame claiming more than it holds",
         [&](QByteArray &b) {
             // A Blosc frame: version, flags, element size, sizes (uncompressed, block, compressed).
             put(b, qsizetype(records[4].address) + 12, 0xffffff, 4);
         }},
    };
    for (const auto &[what, damage] : damages) {
        SCOPED_TRACE(what);
        QByteArray bytes = intact;
        damage(bytes);
        const QString copy = dir.file(QStringLiteral("damaged-%1.h5").arg(QString::fromLatin1(what).replace(u' ', u'-')));
        test::writeBytes(copy, bytes);
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(inMemory ? "image" : "file");
            const File f = inMemory ? File::openImage(bytes.constData(), size_t(bytes.size()), nullptr, copy) : File::open(copy);
            const Dataset d = f.dataset(QStringLiteral("current"));
            for (const auto &read : std::vector<std::function<void()>>{[&] { d.read<float>(); },
                                                                        [&] { d.readSlice<float>({0}, {kLength}); }}) {
                try {
                    read();
                    ADD_FAILURE() << "no error";
                } catch (const FormatError &e) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("damaged"))) << e.what();
                }
            }
        }
    }
}
