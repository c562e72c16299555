// Whole reads of contiguous datasets straight from the file's bytes: files opened
// read-only and file images, with or without a user block, agree with what was
// written; a file open for writing, a type conversion and storage never written
// go through HDF5 and agree too; a dataset whose recorded bytes lie outside the
// file is a FormatError, never a read beyond it.
#include "h5/h5.h"

#include "core/errors.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <hdf5.h>

#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::h5;

namespace {

template <class T>
std::vector<T> pattern(size_t n)
{
    std::vector<T> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = T((i * 2654435761u) % 251) + T(i % 7);
    return v;
}

// A file written with HDF5's C library (oldest format: object headers without
// checksums), with a user block of userblock bytes (0: none), holding the
// contiguous float64 dataset "x" of values with the int attribute "n" = 7. Returns the dataset's offset in the
// file as HDF5 reports it.
haddr_t writeRawFile(const QString &path, const std::vector<double> &values, hsize_t userblock)
{
    const QByteArray name = QFile::encodeName(path);
    const hid_t fcpl = H5Pcreate(H5P_FILE_CREATE);
    if (userblock) H5Pset_userblock(fcpl, userblock);
    const hid_t file = H5Fcreate(name.constData(), H5F_ACC_TRUNC, fcpl, H5P_DEFAULT);
    EXPECT_GE(file, 0);
    const hsize_t dims = values.size();
    const hid_t space = H5Screate_simple(1, &dims, nullptr);
    const hid_t set = H5Dcreate2(file, "x", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    EXPECT_GE(H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
    const hid_t scalar = H5Screate(H5S_SCALAR);
    const hid_t attr = H5Acreate2(set, "n", H5T_STD_I32LE, scalar, H5P_DEFAULT, H5P_DEFAULT);
    const int seven = 7;
    EXPECT_GE(H5Awrite(attr, H5T_NATIVE_INT, &seven), 0);
    H5Aclose(attr);
    H5Sclose(scalar);
    const haddr_t offset = H5Dget_offset(set);
    H5Dclose(set);
    H5Sclose(space);
    H5Fclose(file);
    H5Pclose(fcpl);
    return offset;
}

// The bytes with the contiguous layout message of a dataset at offset of bytes
// length made to point at newOffset instead (the message: version 3, class 1,
// address, size).
QByteArray moveLayout(QByteArray bytes, std::uint64_t offset, std::uint64_t length, std::uint64_t newOffset)
{
    QByteArray message(18, '\0');
    message[0] = 3;
    message[1] = 1;
    for (int i = 0; i < 8; ++i) {
        message[2 + i] = char((offset >> (8 * i)) & 0xff);
        message[10 + i] = char((length >> (8 * i)) & 0xff);
    }
    const qsizetype at = bytes.indexOf(message);
    EXPECT_GE(at, 0) << "no layout message found";
    EXPECT_EQ(bytes.indexOf(message, at + 1), -1);
    for (int i = 0; i < 8; ++i) bytes[at + 2 + i] = char((newOffset >> (8 * i)) & 0xff);
    return bytes;
}

} // namespace

TEST(DirectReads, ContiguousDatasetsReadBackFromFilesAndImages)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("plain.h5"));
    // Sizes around the smallest direct read and over several pieces of the
    // threaded copy, one not a whole number of pieces.
    const std::vector<size_t> lengths{1000, 16384, 16385, 3 * (size_t(1) << 20) + 17};
    {
        File f = File::create(path);
        for (size_t n : lengths) {
            f.root().createArray(QStringLiteral("f%1").arg(n), pattern<float>(n));
            f.root().createArray(QStringLiteral("d%1").arg(n), pattern<double>(n));
            f.root().createArray(QStringLiteral("s%1").arg(n), pattern<std::int16_t>(n));
            f.root().createArray(QStringLiteral("u%1").arg(n), pattern<std::uint8_t>(n));
        }
        f.root().createDataset(QStringLiteral("unwritten"), DType::Float64, Shape{200000}, Storage::contiguous());
    }
    const QByteArray bytes = velmora::test::readBytes(path);
    const auto check = [&](const File &f, const char *how) {
        SCOPED_TRACE(how);
        for (size_t n : lengths) {
            EXPECT_EQ(f.dataset(QStringLiteral("f%1").arg(n)).read<float>(), pattern<float>(n)) << n;
            EXPECT_EQ(f.dataset(QStringLiteral("d%1").arg(n)).read<double>(), pattern<double>(n)) << n;
            EXPECT_EQ(f.dataset(QStringLiteral("s%1").arg(n)).read<std::int16_t>(), pattern<std::int16_t>(n)) << n;
            EXPECT_EQ(f.dataset(QStringLiteral("u%1").arg(n)).read<std::uint8_t>(), pattern<std::uint8_t>(n)) << n;
            // Another memory type: HDF5 converts.
            const std::vector<float> f32 = pattern<float>(n);
            EXPECT_EQ(f.dataset(QStringLiteral("f%1").arg(n)).read<double>(), std::vector<double>(f32.begin(), f32.end()))
                << n;
        }
        // Storage never written reads as zeros.
        EXPECT_EQ(f.dataset(QStringLiteral("unwritten")).read<double>(), std::vector<double>(200000, 0.0));
    };
    check(File::open(path), "file, read-only");
    check(File::open(path, File::Mode::ReadWrite), "file, open for writing");
    check(File::openImage(bytes.constData(), size_t(bytes.size()), nullptr, QStringLiteral("image")), "image");

    // What a file open for writing holds is read, written or not yet flushed.
    {
        File f = File::open(path, File::Mode::ReadWrite);
        const std::vector<double> changed(size_t(1) << 20, 2.5);
        f.root().createArray(QStringLiteral("changed"), changed);
        EXPECT_EQ(f.dataset(QStringLiteral("changed")).read<double>(), changed);
        const File reader = File::open(path);
        EXPECT_EQ(reader.dataset(QStringLiteral("changed")).read<double>(), changed);
    }
}

TEST(DirectReads, OffsetsCountTheUserBlock)
{
    test::TempDir dir;
    const std::vector<double> values = pattern<double>(300000);
    for (const hsize_t userblock : {hsize_t(0), hsize_t(512), hsize_t(4096)}) {
        SCOPED_TRACE(userblock);
        const QString path = dir.file(QStringLiteral("ub%1.h5").arg(userblock));
        writeRawFile(path, values, userblock);
        const QByteArray bytes = velmora::test::readBytes(path);
        EXPECT_EQ(File::open(path).dataset(QStringLiteral("x")).read<double>(), values);
        const File image = File::openImage(bytes.constData(), size_t(bytes.size()), nullptr, QStringLiteral("image"));
        EXPECT_EQ(image.dataset(QStringLiteral("x")).read<double>(), values);
        // The attribute messages are found where the user block puts them.
        EXPECT_EQ(File::open(path).dataset(QStringLiteral("x")).attrs().readInt(QStringLiteral("n")), 7);
        EXPECT_EQ(image.dataset(QStringLiteral("x")).attrs().readInt(QStringLiteral("n")), 7);
    }
}

TEST(DirectReads, BytesOutsideTheFileAreFormatErrors)
{
    test::TempDir dir;
    const std::vector<double> values = pattern<double>(300000);
    const std::uint64_t length = values.size() * sizeof(double);
    const QString path = dir.file(QStringLiteral("raw.h5"));
    const haddr_t offset = writeRawFile(path, values, 0);
    const QByteArray bytes = velmora::test::readBytes(path);
    const std::uint64_t size = std::uint64_t(bytes.size());
    // Past the end by half the data, wholly past it, and at an offset so large
    // that offset + length wraps around.
    const std::vector<std::uint64_t> moved{size - length / 2, size + 4096, ~std::uint64_t(0) - length / 2};
    int k = 0;
    for (const std::uint64_t to : moved) {
        SCOPED_TRACE(to);
        const QByteArray damaged = moveLayout(bytes, offset, length, to);
        const QString damagedPath = dir.file(QStringLiteral("moved%1.h5").arg(k++));
        velmora::test::writeBytes(damagedPath, damaged);
        EXPECT_THROW(File::open(damagedPath).dataset(QStringLiteral("x")).read<double>(), FormatError);
        const auto image = std::make_shared<QByteArray>(damaged);
        EXPECT_THROW(File::openImage(image->constData(), size_t(image->size()), image, QStringLiteral("image"))
                         .dataset(QStringLiteral("x"))
                         .read<double>(),
                     FormatError);
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A damaged dataspace claiming far more elements than the dataset's storage
// holds is a FormatError before anything is allocated for them (in a child
// process whose address space is limited, where the allocation would fail).
TEST(DirectReads, AShapeBeyondTheStorageIsRefusedBeforeAllocating)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("shape.h5"));
    writeRawFile(path, pattern<double>(1000), 0);
    QByteArray bytes = velmora::test::readBytes(path);
    // The dataspace message: version 1, rank 1, flags, 5 reserved, then 1000.
    const QByteArray dims("\xe8\x03\x00\x00\x00\x00\x00\x00", 8);
    qsizetype at = -1;
    for (qsizetype k = bytes.indexOf(dims); k >= 0; k = bytes.indexOf(dims, k + 1))
        if (k >= 8 && bytes[k - 8] == 1 && bytes[k - 7] == 1)
            at = k;
    ASSERT_GT(at, 0);
    bytes.replace(at, 8, QByteArray("\x00\x00\x00\x40\x00\x00\x00\x00", 8));   // 2^30 elements, 8 GiB
    velmora::test::writeBytes(path, bytes);
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "image" : "file");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // (A sanitizer's runtime needs more address space than any limit
            // that would show the allocation: it runs without one.)
            if (!kSanitized) {
                const rlimit limit{rlim_t(3) << 30, rlim_t(3) << 30};
                setrlimit(RLIMIT_AS, &limit);
            }
            try {
                const File f = inMemory ? File::openImage(bytes.constData(), size_t(bytes.size()), nullptr, path) : File::open(path);
                f.dataset(QStringLiteral("x")).read<double>();
                std::_Exit(1);   // read without error
            } catch (const FormatError &e) {
                std::_Exit(e.message().contains(QStringLiteral("damaged")) ? 0 : 3);
            } catch (const std::bad_alloc &) {
                std::_Exit(2);
            } catch (...) {
                std::_Exit(4);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: the allocation was tried, 3: another message, 4: another error";
    }
}

// Chunk records and layout messages of the oldest format carry no checksum. A
// chunk whose record says its filters were skipped while it holds fewer bytes
// than a chunk, a chunk shape beyond the dataset's fixed dimension, or one larger
// than what the stored chunks inflate to, is a FormatError, not a copy of a whole
// chunk out of the smaller stored (or decompressed) one.
TEST(DirectReads, ChunksSmallerThanTheirShapeSaysAreFormatErrors)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("chunks.h5"));
    {
        const QByteArray name = QFile::encodeName(path);
        const hid_t file = H5Fcreate(name.constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        const hsize_t dims = 2000, chunk = 300;
        const hid_t space = H5Screate_simple(1, &dims, nullptr);
        const hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
        H5Pset_chunk(dcpl, 1, &chunk);
        H5Pset_deflate(dcpl, 6);
        const hid_t set = H5Dcreate2(file, "z", H5T_STD_I32LE, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
        const std::vector<std::int32_t> values(dims, 7);
        EXPECT_GE(H5Dwrite(set, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
        H5Dclose(set);
        H5Pclose(dcpl);
        H5Sclose(space);
        H5Fclose(file);
    }
    EXPECT_EQ(File::open(path).dataset(QStringLiteral("z")).read<std::int32_t>(), std::vector<std::int32_t>(2000, 7));
    const QByteArray intact = velmora::test::readBytes(path);
    const auto skipFilters = [](QByteArray &bytes) {
        // The chunk B-tree: "TREE", type 1 (chunks), level, entries, two
        // siblings, then per chunk its key (stored size, filter mask, offsets).
        const qsizetype tree = bytes.indexOf(QByteArray("TREE\x01\x00", 6));
        ASSERT_GT(tree, 0);
        const qsizetype firstKey = tree + 4 + 1 + 1 + 2 + 8 + 8;
        ASSERT_LT(std::uint8_t(bytes[firstKey]) | (std::uint8_t(bytes[firstKey + 1]) << 8), 1200);   // compressed
        bytes[firstKey + 4] = 1;   // deflate skipped: stored raw
    };
    const auto chunkShape = [](QByteArray &bytes, const QByteArray &elements) {
        // The layout message: version 3, class 2 (chunked), 2 dimensions, the
        // index address, then the chunk's 300 elements and its element size 4.
        const QByteArray dims("\x2c\x01\x00\x00\x04\x00\x00\x00", 8);
        const qsizetype at = bytes.indexOf(dims);
        ASSERT_GT(at, 11);
        ASSERT_EQ(bytes.mid(at - 11, 3), QByteArray("\x03\x02\x02", 3));
        bytes.replace(at, 4, elements);
    };
    const auto beyondTheDimension = [&](QByteArray &bytes) { chunkShape(bytes, QByteArray("\x2c\x01\x19\x00", 4)); };
    const auto largerThanStored = [&](QByteArray &bytes) { chunkShape(bytes, QByteArray("\x4a\x01\x00\x00", 4)); };
    for (const auto &[what, damage] : {std::pair<const char *, std::function<void(QByteArray &)>>{"filters skipped", skipFilters},
                                       {"chunk shape beyond the dimension", beyondTheDimension},
                                       {"chunk shape larger than stored", largerThanStored}}) {
        SCOPED_TRACE(what);
        QByteArray bytes = intact;
        damage(bytes);
        const QString copy = dir.file(QStringLiteral("damaged-%1.h5").arg(QString::fromLatin1(what).replace(u' ', u'-')));
        velmora::test::writeBytes(copy, bytes);
        for (bool inMemory : {false, true}) {
            SCOPED_TRACE(inMemory ? "image" : "file");
            const File f = inMemory ? File::openImage(bytes.constData(), size_t(bytes.size()), nullptr, copy) : File::open(copy);
            try {
                f.dataset(QStringLiteral("z")).read<double>();
                ADD_FAILURE() << "no error";
            } catch (const FormatError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("damaged"))) << e.what();
            }
        }
    }
}

TEST(DeferredWrites, LargeContiguousWritesAreListedForTheCaller)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("deferred.h5"));
    const std::vector<double> big = pattern<double>(1000000);
    const std::vector<float> other = pattern<float>(700001);
    const std::vector<double> small = pattern<double>(1000);
    const std::vector<double> twice = pattern<double>(1000001);
    std::vector<DeferredWrites::Range> ranges;
    {
        const DeferredWrites deferred(path);
        File f = File::create(path);
        f.root().createArray(QStringLiteral("big"), big);
        f.root().createArray(QStringLiteral("other"), other);
        f.root().createArray(QStringLiteral("small"), small);   // too small to defer
        f.root().createDataset(QStringLiteral("packed"), big.data(), Shape{big.size()}, Storage::chunked());
        // Written whole again, and partly again: the later writes win.
        f.root().createArray(QStringLiteral("twice"), big).write(twice.data() + 1, big.size());
        const Dataset parts = f.root().createArray(QStringLiteral("parts"), big);
        parts.writeSlice<double>(Shape{500000}, Shape{3}, twice.data());
        f.close();
        ranges = deferred.ranges();
    }
    // The big contiguous datasets only, each but for its first part, from the
    // caller's buffers.
    ASSERT_EQ(ranges.size(), 3u);
    const auto *bigEnd = reinterpret_cast<const std::byte *>(big.data() + big.size());
    const auto *otherEnd = reinterpret_cast<const std::byte *>(other.data() + other.size());
    EXPECT_EQ(ranges[0].bytes.data() + ranges[0].bytes.size(), bigEnd);
    EXPECT_EQ(ranges[1].bytes.data() + ranges[1].bytes.size(), otherEnd);
    EXPECT_GT(ranges[0].bytes.size(), big.size() * sizeof(double) / 2);

    // The file lacks those bytes; with them put in, it reads as written, here and
    // in Python.
    QByteArray bytes = velmora::test::readBytes(path);
    {
        const File lacking = File::openImage(bytes.constData(), size_t(bytes.size()), nullptr, QStringLiteral("lacking"));
        EXPECT_NE(lacking.dataset(QStringLiteral("big")).read<double>(), big);
        EXPECT_EQ(lacking.dataset(QStringLiteral("small")).read<double>(), small);
        EXPECT_EQ(lacking.dataset(QStringLiteral("packed")).read<double>(), big);
    }
    for (const DeferredWrites::Range &r : ranges) {
        ASSERT_LE(r.offset + r.bytes.size(), std::uint64_t(bytes.size()));
        std::memcpy(bytes.data() + r.offset, r.bytes.data(), r.bytes.size());
    }
    const File whole = File::openImage(bytes.constData(), size_t(bytes.size()), nullptr, QStringLiteral("whole"));
    EXPECT_EQ(whole.dataset(QStringLiteral("big")).read<double>(), big);
    EXPECT_EQ(whole.dataset(QStringLiteral("other")).read<float>(), other);
    EXPECT_EQ(whole.dataset(QStringLiteral("twice")).read<double>(), std::vector<double>(twice.begin() + 1, twice.end()));
    std::vector<double> parts = big;
    std::copy(twice.begin(), twice.begin() + 3, parts.begin() + 500000);
    EXPECT_EQ(whole.dataset(QStringLiteral("parts")).read<double>(), parts);
    const QString patched = dir.file(QStringLiteral("patched.h5"));
    velmora::test::writeBytes(patched, bytes);
    EXPECT_EQ(test::runPython("import sys, h5py, numpy as np\n"
                              "h = h5py.File(sys.argv[1], 'r')\n"
                              "print(float(h['big'][:].sum()), float(h['other'][:].astype('f8').sum()), h['big'][999999])\n",
                              {patched})
                  .trimmed(),
              QStringLiteral("%1 %2 %3")
                  .arg(std::accumulate(big.begin(), big.end(), 0.0), 0, 'f', 1)
                  .arg(std::accumulate(other.begin(), other.end(), 0.0), 0, 'f', 1)
                  .arg(big.back(), 0, 'f', 1));

    // Without the deferral, files are written whole.
    const QString plain = dir.file(QStringLiteral("plain.h5"));
    File::create(plain).root().createArray(QStringLiteral("big"), big);
    EXPECT_EQ(File::open(plain).dataset(QStringLiteral("big")).read<double>(), big);
}
