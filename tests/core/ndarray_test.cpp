#include "core/errors.h"
#include "core/ndarray.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;

TEST(NdArray, AdoptsAVectorWithoutCopyingAndKeepsItsType)
{
    std::vector<float> samples{1.5f, -2.0f, 3.25f};
    const float *before = samples.data();
    NdArray a = NdArray::fromVector(std::move(samples));
    EXPECT_EQ(a.data<float>(), before);
    EXPECT_EQ(a.dtypeName(), "float32");
    EXPECT_EQ(a.nbytes(), 12u);
    EXPECT_DOUBLE_EQ(a.at(2), 3.25);
    EXPECT_THROW(a.data<double>(), TypeError);
    EXPECT_THROW(a.at(3), IndexError);
    EXPECT_EQ(NdArray::fromVector(std::vector<int16_t>{1, 2}).dtypeName(), "int16");
}

TEST(NdArray, CopiesShareLikeNumpyAndCopyDoesNot)
{
    NdArray a = NdArray::fromVector(std::vector<double>{1, 2, 3, 4});
    NdArray alias = a;
    NdArray own = a.copy();
    alias.mutableData<double>()[0] = 10;
    EXPECT_EQ(a.at(0), 10);
    EXPECT_EQ(own.at(0), 1);
    EXPECT_TRUE(alias.sharesStorageWith(a));
    EXPECT_FALSE(own.sharesStorageWith(a));
}

TEST(NdArray, SlicesClampLikePythonAndShareStorage)
{
    NdArray a = NdArray::fromVector(std::vector<int32_t>{0, 1, 2, 3, 4, 5});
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
    NdArray reader = mapped;
    mapped.mutableData<float>()[1] = 20.0f;   // copies first
    EXPECT_FALSE(mapped.isReadOnly());
    EXPECT_EQ(region[1], 2.0f);
    EXPECT_EQ(reader.at(1), 2.0);
    EXPECT_EQ(mapped.at(1), 20.0);
}

TEST(NdArray, ConversionsAndShapes)
{
    NdArray a = NdArray::fromVector(std::vector<double>{1.7, -1.7, NAN, 4}, {2, 2});
    EXPECT_EQ(a.ndim(), 2u);
    EXPECT_EQ(a.slice(1, 2).toDoubleVector()[1], 4);
    const NdArray i = a.astype(DType::Int64);
    EXPECT_EQ(i.toDoubleVector(), (std::vector<double>{1, -1, 0, 4}));
    EXPECT_THROW(a.reshaped({3}), ValueError);
    EXPECT_TRUE(a.identical(a.copy()));
    EXPECT_FALSE(a.identical(a.astype(DType::Float32)));
    EXPECT_EQ(dtypeFromName("uint16"), DType::UInt16);
    EXPECT_THROW(dtypeFromName("complex"), ValueError);
}
