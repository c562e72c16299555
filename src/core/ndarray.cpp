/*
 * Implements a typed n-dimensional array as a dtype, a shape and a byte offset into
 * reference-counted storage. Slices and reshaped arrays refer to the same storage as their origin,
 * and their elements lie contiguously, so no strides are needed. Storage is zeroed memory of its
 * own, an adopted buffer, or a read-only view that may lie in a mapped file. Writing goes through
 * mutableRawData, which first replaces read-only storage by a private copy. The bulk reads finish
 * with checkSource, so that zeros put in place of lost file pages are not returned as values.
 */
#include "core/ndarray.h"

#include "core/errors.h"
#include "core/mappedfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace velmora {

size_t dtypeSize(DType t)
{
    return visitDType(t, [](auto *p) -> size_t {
        using T = std::remove_pointer_t<decltype(p)>;
        return std::is_same_v<T, bool> ? 1 : sizeof(T);
    });
}

QString dtypeName(DType t)
{
    switch (t) {
    case DType::Bool: return QStringLiteral("bool");
    case DType::Int8: return QStringLiteral("int8");
    case DType::Int16: return QStringLiteral("int16");
    case DType::Int32: return QStringLiteral("int32");
    case DType::Int64: return QStringLiteral("int64");
    case DType::UInt8: return QStringLiteral("uint8");
    case DType::UInt16: return QStringLiteral("uint16");
    case DType::UInt32: return QStringLiteral("uint32");
    case DType::UInt64: return QStringLiteral("uint64");
    case DType::Float32: return QStringLiteral("float32");
    case DType::Float64: return QStringLiteral("float64");
    }
    return {};
}

// Searches by exact, case-sensitive comparison with dtypeName, so a new type needs both a case
// there and an entry in this list.
DType dtypeFromName(const QString &name)
{
    for (DType t : {DType::Bool, DType::Int8, DType::Int16, DType::Int32, DType::Int64, DType::UInt8, DType::UInt16,
                    DType::UInt32, DType::UInt64, DType::Float32, DType::Float64})
        if (dtypeName(t) == name)
            return t;
    throw ValueError(QStringLiteral("data type '%1' not understood").arg(name));
}

namespace {
std::shared_ptr<NdArray::Storage> zeroStorage(size_t bytes)
{
    // The vector zeroes its bytes. Moving the shared pointer into holder later leaves the vector
    // where it is, so the address taken from data() stays valid.
    auto buffer = std::make_shared<std::vector<std::byte>>(bytes);
    auto s = std::make_shared<NdArray::Storage>();
    s->bytes = buffer->data();
    s->size = bytes;
    s->holder = std::move(buffer);
    return s;
}

size_t product(const NdArray::Shape &shape)
{
    // An empty shape gives 1, so a 0-d array holds one value; any zero dimension gives 0.
    return std::accumulate(shape.begin(), shape.end(), size_t(1), std::multiplies<>());
}
} // namespace

NdArray::NdArray() : storage_(zeroStorage(0)) {}

// The size is computed from the member shape_, since the parameter has been moved from; shape_
// must therefore be declared before storage_.
NdArray::NdArray(DType dtype, Shape shape)
    : dtype_(dtype), shape_(std::move(shape)), storage_(zeroStorage(product(shape_) * dtypeSize(dtype)))
{
}

NdArray NdArray::adopt(std::shared_ptr<void> owner, void *data, DType dtype, Shape shape)
{
    NdArray a;
    a.dtype_ = dtype;
    a.shape_ = std::move(shape);
    a.storage_ = std::make_shared<Storage>();
    a.storage_->holder = std::move(owner);
    a.storage_->bytes = static_cast<std::byte *>(data);
    // nbytes() follows from the dtype and shape set above, so the caller's buffer must hold at
    // least that much.
    a.storage_->size = a.nbytes();
    return a;
}

NdArray NdArray::readOnlyView(std::shared_ptr<const void> owner, const void *data, DType dtype, Shape shape)
{
    NdArray a;
    a.dtype_ = dtype;
    a.shape_ = std::move(shape);
    a.storage_ = std::make_shared<Storage>();
    a.storage_->holder = std::const_pointer_cast<void>(std::move(owner));
    // The const is cast away only to fit Storage; the readOnly flag set below makes mutableRawData
    // copy before it hands out a writable pointer.
    a.storage_->bytes = const_cast<std::byte *>(static_cast<const std::byte *>(data));
    a.storage_->size = a.nbytes();
    a.storage_->readOnly = true;
    return a;
}

NdArray NdArray::readOnlyView(std::shared_ptr<const MappedFile> file, const void *data, DType dtype, Shape shape)
{
    const MappedFile *source = file.get();
    // Converting to shared_ptr<const void> selects the general overload instead of this one again.
    // The raw source pointer stays valid because the storage's holder now owns the file.
    NdArray a = readOnlyView(std::shared_ptr<const void>(std::move(file)), data, dtype, std::move(shape));
    a.storage_->source = source;
    return a;
}

const MappedFile *NdArray::mappedFile() const { return storage_->source; }

// Has to run after the values were read: a file cut short during the read would escape an earlier
// check. It asks the file system, so it is called once per bulk operation, not per element.
void NdArray::checkSource() const
{
    const MappedFile *file = storage_->source;
    if (!file || !file->changed())
        return;
    throw IOError(QStringLiteral("the values mapped from %1 are no longer those it held when it was opened: %2")
                      .arg(file->path(), file->damageText()));
}

size_t NdArray::size() const { return product(shape_); }

bool NdArray::isReadOnly() const { return storage_->readOnly; }

// Sets the flag on the shared storage, so every array that refers to it becomes read-only too, and
// each copies on its next mutable access.
void NdArray::freeze() { storage_->readOnly = true; }

const void *NdArray::rawData() const { return storage_->bytes + offset_; }

void *NdArray::mutableRawData()
{
    if (storage_->readOnly) {
        // Never write through a mapping: take the values into memory first.
        auto own = zeroStorage(nbytes());
        if (nbytes())
            std::memcpy(own->bytes, rawData(), nbytes());
        // Checked before the storage is replaced, because the new storage has no source. If this
        // throws, the array still refers to the old storage.
        checkSource();
        storage_ = std::move(own);
        offset_ = 0;
    }
    return storage_->bytes + offset_;
}

void NdArray::checkType(DType wanted) const
{
    if (wanted != dtype_)
        throw TypeError(QStringLiteral("array of %1 read as %2").arg(dtypeName(), velmora::dtypeName(wanted)));
}

// Bounds are checked but the source is not, so a caller that loops over a mapped array calls
// checkSource itself afterwards.
double NdArray::at(size_t i) const
{
    if (i >= size())
        throw IndexError(QStringLiteral("index %1 is out of bounds for size %2").arg(i).arg(size()));
    return visitDType(dtype_, [&](auto *p) -> double {
        using T = std::remove_pointer_t<decltype(p)>;
        // Bools are read as bytes and any nonzero byte counts as true; reading a byte other than 0
        // or 1 as a bool would be undefined.
        if constexpr (std::is_same_v<T, bool>)
            return static_cast<const uint8_t *>(rawData())[i] ? 1.0 : 0.0;
        else
            return double(static_cast<const T *>(rawData())[i]);
    });
}

namespace {
template <class Out>
std::vector<Out> convertAll(const NdArray &a)
{
    std::vector<Out> out(a.size());
    visitDType(a.dtype(), [&](auto *p) {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, bool>) {
            const auto *src = static_cast<const uint8_t *>(a.rawData());
            for (size_t i = 0; i < out.size(); ++i) out[i] = src[i] ? Out(1) : Out(0);
        } else {
            const T *src = static_cast<const T *>(a.rawData());
            for (size_t i = 0; i < out.size(); ++i) out[i] = Out(src[i]);
        }
    });
    return out;
}
} // namespace

std::vector<double> NdArray::toDoubleVector() const
{
    std::vector<double> out = convertAll<double>(*this);
    checkSource();
    return out;
}

std::vector<float> NdArray::toFloatVector() const
{
    std::vector<float> out = convertAll<float>(*this);
    checkSource();
    return out;
}

NdArray NdArray::copy() const
{
    NdArray out(dtype_, shape_);
    if (nbytes())
        std::memcpy(out.storage_->bytes, rawData(), nbytes());
    checkSource();
    return out;
}

NdArray NdArray::astype(DType t, bool copyAlways) const
{
    // Without copyAlways the result shares this array's storage, so it is no independent copy.
    if (t == dtype_)
        return copyAlways ? copy() : *this;
    NdArray out(t, shape_);
    visitDType(t, [&](auto *p) {
        using T = std::remove_pointer_t<decltype(p)>;
        void *dst = out.mutableRawData();
        visitDType(dtype_, [&](auto *q) {
            using S = std::remove_pointer_t<decltype(q)>;
            const size_t n = size();
            const auto *src = static_cast<const std::conditional_t<std::is_same_v<S, bool>, uint8_t, S> *>(rawData());
            auto *d = static_cast<std::conditional_t<std::is_same_v<T, bool>, uint8_t, T> *>(dst);
            for (size_t i = 0; i < n; ++i) {
                if constexpr (std::is_same_v<T, bool>)
                    d[i] = src[i] != 0 ? 1 : 0;
                else if constexpr (std::is_integral_v<T> && std::is_floating_point_v<S>)
                    d[i] = std::isfinite(src[i]) ? T(src[i]) : T(0);
                else
                    d[i] = T(src[i]);
            }
        });
    });
    checkSource();
    return out;
}

NdArray NdArray::slice(long long start, long long stop) const
{
    if (shape_.empty())
        throw IndexError(QStringLiteral("cannot slice a 0-d array"));
    const long long n = (long long)shape_[0];
    // Negative indices count from the end and anything beyond the ends is clamped, so a range
    // outside the array gives fewer or no rows, not an error.
    auto clamp = [n](long long i) {
        if (i < 0) i += n;
        return std::clamp(i, 0LL, n);
    };
    const long long b = clamp(start);
    const long long e = std::max(b, clamp(stop));
    const size_t rowElems = size() / (shape_[0] ? shape_[0] : 1);
    NdArray out = *this;
    out.shape_[0] = size_t(e - b);
    // For float64 of shape {10, 4}, slice(-3, 20) gives b = 7 and e = 10: shape {3, 4}, starting 7
    // * 4 * 8 = 224 bytes further on.
    out.offset_ = offset_ + size_t(b) * rowElems * dtypeSize(dtype_);
    return out;
}

NdArray NdArray::reshaped(Shape shape) const
{
    NdArray out = *this;
    out.reshape(std::move(shape));
    return out;
}

void NdArray::reshape(Shape shape)
{
    // Only the shape changes, never the data, so the element counts must agree: {2, 6} can become
    // {3, 4} but not {5}.
    if (product(shape) != size())
        throw ValueError(QStringLiteral("cannot reshape array of size %1").arg(size()));
    shape_ = std::move(shape);
}

bool NdArray::identical(const NdArray &o) const
{
    if (dtype_ != o.dtype_ || shape_ != o.shape_)
        return false;
    bool same = true;
    if (dtype_ == DType::Float32 || dtype_ == DType::Float64) {
        for (size_t i = 0; i < size() && same; ++i) {
            const double a = at(i), b = o.at(i);
            // Floats are compared by value, not by bytes: NaN matches NaN whatever its bits, and
            // 0.0 matches -0.0.
            same = a == b || (std::isnan(a) && std::isnan(b));
        }
    } else {
        same = nbytes() == 0 || std::memcmp(rawData(), o.rawData(), nbytes()) == 0;
    }
    checkSource();
    o.checkSource();
    return same;
}

} // namespace velmora
