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
#include <memory>
#include <vector>

using namespace velmora;
using namespace velmora::h5;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

template <class T>
std::vector<T> pattern(size_t n)
{
    std::vector<T> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = T((i * 2654435761u) % 251) + T(i % 7);
    return v;
}

// A file written with HDF5's C library (oldest format: object headers without
// checksums), with a user block of userblock bytes (0: none), holding the
// contiguous float64 dataset "x" of values. Returns the dataset's offset in the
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
    const QByteArray bytes = fileBytes(path);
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
        const QByteArray bytes = fileBytes(path);
        EXPECT_EQ(File::open(path).dataset(QStringLiteral("x")).read<double>(), values);
        EXPECT_EQ(File::openImage(bytes.constData(), size_t(bytes.size()), nullptr, QStringLiteral("image"))
                      .dataset(QStringLiteral("x"))
                      .read<double>(),
                  values);
    }
}

TEST(DirectReads, BytesOutsideTheFileAreFormatErrors)
{
    test::TempDir dir;
    const std::vector<double> values = pattern<double>(300000);
    const std::uint64_t length = values.size() * sizeof(double);
    const QString path = dir.file(QStringLiteral("raw.h5"));
    const haddr_t offset = writeRawFile(path, values, 0);
    const QByteArray bytes = fileBytes(path);
    const std::uint64_t size = std::uint64_t(bytes.size());
    // Past the end by half the data, wholly past it, and at an offset so large
    // that offset + length wraps around.
    const std::vector<std::uint64_t> moved{size - length / 2, size + 4096, ~std::uint64_t(0) - length / 2};
    int k = 0;
    for (const std::uint64_t to : moved) {
        SCOPED_TRACE(to);
        const QByteArray damaged = moveLayout(bytes, offset, length, to);
        const QString damagedPath = dir.file(QStringLiteral("moved%1.h5").arg(k++));
        writeBytes(damagedPath, damaged);
        EXPECT_THROW(File::open(damagedPath).dataset(QStringLiteral("x")).read<double>(), FormatError);
        const auto image = std::make_shared<QByteArray>(damaged);
        EXPECT_THROW(File::openImage(image->constData(), size_t(image->size()), image, QStringLiteral("image"))
                         .dataset(QStringLiteral("x"))
                         .read<double>(),
                     FormatError);
    }
}
