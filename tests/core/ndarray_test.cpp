/*
 * Checks when NdArray handles share storage and when they part. Copies and slices see each other's
 * writes until the storage is read-only, by a view or by freeze; then mutableData gives the
 * writing handle a copy of its own and the others keep the old values. Element access, conversions
 * and shapes are covered too, and last an array over a mapped file, whose values must be refused
 * once the file has changed on disk.
 */
#include "core/errors.h"
#include "core/mappedfile.h"
#include "core/ndarray.h"
#include "testutil.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace velmora;

TEST(NdArray, AdoptsAVectorWithoutCopyingAndKeepsItsType)
{
    std::vector<float> samples{1.5f, -2.0f, 3.25f};
    // Taken before the move, after which samples no longer owns the buffer.
    const float *before = samples.data();
    NdArray a = NdArray::fromVector(std::move(samples));
    EXPECT_EQ(a.data<float>(), before);
    EXPECT_EQ(a.dtypeName(), "float32");
    EXPECT_EQ(a.nbytes(), 12u);
    EXPECT_DOUBLE_EQ(a.at(2), 3.25);
    // data must be asked for in the stored type, while at converts the element to double.
    EXPECT_THROW(a.data<double>(), TypeError);
    EXPECT_THROW(a.at(3), IndexError);
    EXPECT_EQ(NdArray::fromVector(std::vector<int16_t>{1, 2}).dtypeName(), "int16");
}

TEST(NdArray, CopiesShareLikeNumpyAndCopyDoesNot)
{
    NdArray a = NdArray::fromVector(std::vector<double>{1, 2, 3, 4});
    NdArray alias = a;
    NdArray own = a.copy();
    // Storage that is merely shared is written in place, so the new value shows in a as well.
    alias.mutableData<double>()[0] = 10;
    EXPECT_EQ(a.at(0), 10);
    EXPECT_EQ(own.at(0), 1);
    EXPECT_TRUE(alias.sharesStorageWith(a));
    EXPECT_FALSE(own.sharesStorageWith(a));
}

TEST(NdArray, SlicesClampLikePythonAndShareStorage)
{
    NdArray a = NdArray::fromVector(std::vector<int32_t>{0, 1, 2, 3, 4, 5});
    // Negative bounds count from the end and are then clamped: with six values, -2 becomes 4 and
    // 100 becomes 6, giving {4, 5}; -100 becomes -94 and then 0. A start at or past the stop gives
    // an empty slice.
    const struct { long long start, stop; std::vector<double> want; } cases[] = {
        {1, 3, {1, 2}}, {-2, 100, {4, 5}}, {4, 2, {}}, {-100, 2, {0, 1}}, {6, 9, {}}, {0, -1, {0, 1, 2, 3, 4}},
    };
    for (const auto &c : cases) {
        const NdArray s = a.slice(c.start, c.stop);
        EXPECT_EQ(s.toDoubleVector(), c.want) << c.start << ":" << c.stop;
    }
    NdArray mid = a.slice(2, 4);
    mid.mutableData<int32_t>()[0] = 42;
    EXPECT_EQ(a.at(2), 42);
}

TEST(NdArray, ReadOnlyMappingIsNeverWrittenThrough)
{
    static const float region[3] = {1.0f, 2.0f, 3.0f};
    auto owner = std::make_shared<int>(0);
    NdArray mapped = NdArray::readOnlyView(owner, region, DType::Float32, {3});
    EXPECT_TRUE(mapped.isReadOnly());
    EXPECT_EQ(mapped.data<float>(), region);
    // A second handle taken before the write, to show that only the writing one moves to a copy.
    NdArray reader = mapped;
    mapped.mutableData<float>()[1] = 20.0f;   // copies first
    EXPECT_FALSE(mapped.isReadOnly());
    EXPECT_EQ(region[1], 2.0f);
    EXPECT_EQ(reader.at(1), 2.0);
    EXPECT_EQ(mapped.at(1), 20.0);
}

TEST(NdArray, AFrozenStorageIsCopiedByEverySharerBeforeItWrites)
{
    NdArray a = NdArray::fromVector(std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f});
    NdArray view = a.slice(1, 3);
    NdArray held = a;
    // Freezing acts on the storage, not on the handle: a and view, both made earlier, become
    // read-only with held.
    held.freeze();
    EXPECT_TRUE(a.isReadOnly());
    EXPECT_TRUE(view.isReadOnly());
    a.mutableData<float>()[0] = 10.0f;
    view.mutableData<float>()[0] = 20.0f;
    EXPECT_EQ(held.toDoubleVector(), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(a.toDoubleVector(), (std::vector<double>{10, 2, 3, 4}));
    // The copy made for view covers its own two values, so index 0 is still the element that was
    // 2.
    EXPECT_EQ(view.toDoubleVector(), (std::vector<double>{20, 3}));
    EXPECT_FALSE(a.isReadOnly());
    EXPECT_FALSE(a.sharesStorageWith(held));
}

TEST(NdArray, ConversionsAndShapes)
{
    NdArray a = NdArray::fromVector(std::vector<double>{1.7, -1.7, NAN, 4}, {2, 2});
    EXPECT_EQ(a.ndim(), 2u);
    // Slicing a 2 by 2 array takes whole rows: row 1 is {NAN, 4}.
    EXPECT_EQ(a.slice(1, 2).toDoubleVector()[1], 4);
    // Fractions are cut off towards zero, so -1.7 gives -1. NaN gives 0, a case the conversion has
    // to settle itself because a plain C++ cast of NaN to an integer is undefined.
    const NdArray i = a.astype(DType::Int64);
    EXPECT_EQ(i.toDoubleVector(), (std::vector<double>{1, -1, 0, 4}));
    EXPECT_THROW(a.reshaped({3}), ValueError);
    // The array holds a NaN, so identical cannot rest on ==, under which NaN differs from itself.
    EXPECT_TRUE(a.identical(a.copy()));
    EXPECT_FALSE(a.identical(a.astype(DType::Float32)));
    EXPECT_EQ(dtypeFromName("uint16"), DType::UInt16);
    EXPECT_THROW(dtypeFromName("complex"), ValueError);
}

// Values mapped from a file that another program overwrote, cut short or extended
// since are refused by the file's name by everything that reads them out; a refused
// first write leaves the array as it was, still the mapping.
TEST(NdArray, ValuesOfAMappedFileThatChangedAreRefusedByName)
{
    const struct {
        const char *name;
        // Returns void because ASSERT_TRUE leaves its function with a bare return; a failure there
        // ends the lambda, not the test.
        std::function<void(QFile &)> change;
    } cases[] = {
        {"overwritten", [](QFile &f) { ASSERT_TRUE(f.open(QIODevice::ReadWrite)); f.write(QByteArray(16, 'x')); }},
        {"cut", [](QFile &f) { ASSERT_TRUE(f.resize(4096)); }},
        {"extended", [](QFile &f) { ASSERT_TRUE(f.open(QIODevice::Append)); f.write("more"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString path = dir.file("rec.dat");
        std::vector<float> values(3000);
        for (size_t i = 0; i < values.size(); ++i) values[i] = float(i) + 0.5f;
        test::writeBytes(path, QByteArray(reinterpret_cast<const char *>(values.data()), qsizetype(values.size() * 4)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Set back an hour before the file is mapped, so that a write moments later is sure to
        // give a different time. The overwritten case keeps the size of 12000 bytes, which leaves
        // the time to tell it apart.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        f.close();
        const auto map = MappedFile::open(path);
        // The array takes map as its owner, so the mapping outlives any handle that still points
        // into it.
        NdArray a = NdArray::readOnlyView(map, map->bytes().data(), DType::Float32, {values.size()});
        EXPECT_EQ(a.mappedFile(), map.get());
        EXPECT_EQ(a.copy().toFloatVector(), values);
        EXPECT_EQ(a.copy().mappedFile(), nullptr);
        c.change(f);
        // Writes through QFile are buffered; closing passes them to the file before the reads
        // below look for a change.
        f.close();
        // The slice is refused like the whole array, and so is the first write, because it has to
        // copy the mapped values before it can change one.
        const std::pair<const char *, std::function<void()>> reads[] = {
            {"copy", [&] { (void)a.copy(); }},
            {"astype", [&] { (void)a.astype(DType::Float64); }},
            {"toDoubleVector", [&] { (void)a.toDoubleVector(); }},
            {"identical", [&] { (void)a.identical(a); }},
            {"slice copied", [&] { (void)a.slice(10, 20).copy(); }},
            {"first write", [&] { a.mutableData<float>()[0] = 1.0f; }},
        };
        for (const auto &[what, read] : reads) {
            try {
                read();
                ADD_FAILURE() << what << " read the changed file";
            } catch (const IOError &e) {
                EXPECT_TRUE(e.message().startsWith("the values mapped from " + path + " are no longer those it held"))
                    << what << ": " << e.message().toStdString();
            }
        }
        EXPECT_TRUE(a.isReadOnly());
        EXPECT_EQ(a.mappedFile(), map.get());
    }
}
