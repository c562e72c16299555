#pragma once
// NdArray: a typed, contiguous, row-major numeric array with shared storage, the
// system's stand-in for a NumPy array where the element type must be kept (sample
// arrays of channels, regions of spectrum frames, arrays read from files).
//
// Copying an NdArray shares its storage, as assigning a NumPy array does; copy()
// makes an independent one. Views (slice) share storage too. Storage may be a
// read-only mapping of a file: reading is free, and the first write through
// mutableData() copies the values into memory first, so nothing is ever written
// through a mapping. Another program may change a mapped file meanwhile: whatever
// reads the values of such an array asks checkSource() once done (the array's own
// copies and conversions do), so values that are no longer the file's are refused
// by the file's name instead of being taken for its own.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace velmora {

class MappedFile;

enum class DType { Bool, Int8, Int16, Int32, Int64, UInt8, UInt16, UInt32, UInt64, Float32, Float64 };

// Element size in bytes.
size_t dtypeSize(DType t);
// NumPy's name: "bool", "int8", ..., "float32", "float64".
QString dtypeName(DType t);
// DType from a NumPy name; ValueError for an unknown name.
DType dtypeFromName(const QString &name);

template <class T> constexpr DType dtypeOf();
template <> constexpr DType dtypeOf<bool>() { return DType::Bool; }
template <> constexpr DType dtypeOf<int8_t>() { return DType::Int8; }
template <> constexpr DType dtypeOf<int16_t>() { return DType::Int16; }
template <> constexpr DType dtypeOf<int32_t>() { return DType::Int32; }
template <> constexpr DType dtypeOf<int64_t>() { return DType::Int64; }
template <> constexpr DType dtypeOf<uint8_t>() { return DType::UInt8; }
template <> constexpr DType dtypeOf<uint16_t>() { return DType::UInt16; }
template <> constexpr DType dtypeOf<uint32_t>() { return DType::UInt32; }
template <> constexpr DType dtypeOf<uint64_t>() { return DType::UInt64; }
template <> constexpr DType dtypeOf<float>() { return DType::Float32; }
template <> constexpr DType dtypeOf<double>() { return DType::Float64; }

// Calls f with a null pointer of the element type of t: f(static_cast<T*>(nullptr)).
template <class F> decltype(auto) visitDType(DType t, F &&f)
{
    switch (t) {
    case DType::Bool: return f(static_cast<bool *>(nullptr));
    case DType::Int8: return f(static_cast<int8_t *>(nullptr));
    case DType::Int16: return f(static_cast<int16_t *>(nullptr));
    case DType::Int32: return f(static_cast<int32_t *>(nullptr));
    case DType::Int64: return f(static_cast<int64_t *>(nullptr));
    case DType::UInt8: return f(static_cast<uint8_t *>(nullptr));
    case DType::UInt16: return f(static_cast<uint16_t *>(nullptr));
    case DType::UInt32: return f(static_cast<uint32_t *>(nullptr));
    case DType::UInt64: return f(static_cast<uint64_t *>(nullptr));
    case DType::Float32: return f(static_cast<float *>(nullptr));
    case DType::Float64: break;
    }
    return f(static_cast<double *>(nullptr));
}

class NdArray {
public:
    using Shape = std::vector<size_t>;

    // An empty float64 array of shape (0,).
    NdArray();
    // Zero-filled array of the given type and shape.
    NdArray(DType dtype, Shape shape);

    template <class T> static NdArray fromVector(std::vector<T> values)
    {
        NdArray a;
        a.adoptVector(std::move(values));
        return a;
    }
    template <class T> static NdArray fromVector(std::vector<T> values, Shape shape)
    {
        NdArray a = fromVector(std::move(values));
        a.reshape(std::move(shape));
        return a;
    }
    // Takes over writable memory owned elsewhere (an array of another library): owner
    // keeps it alive for as long as an array shares the storage.
    static NdArray adopt(std::shared_ptr<void> owner, void *data, DType dtype, Shape shape);
    // Wraps memory owned elsewhere (a file mapping) read-only; owner keeps it alive.
    static NdArray readOnlyView(std::shared_ptr<const void> owner, const void *data, DType dtype, Shape shape);
    // The same over bytes of a mapped file, which checkSource() asks.
    static NdArray readOnlyView(std::shared_ptr<const MappedFile> file, const void *data, DType dtype, Shape shape);

    DType dtype() const { return dtype_; }
    QString dtypeName() const { return velmora::dtypeName(dtype_); }
    const Shape &shape() const { return shape_; }
    size_t ndim() const { return shape_.size(); }
    size_t size() const;            // number of elements
    size_t nbytes() const { return size() * dtypeSize(dtype_); }
    bool empty() const { return size() == 0; }
    bool isReadOnly() const;        // storage is read-only (a mapping, or made so by freeze())
    // Makes the storage read-only for every array that shares it: from now on each of
    // them copies the values before its first write, as from a mapping, so an array
    // handed to another thread keeps its values whatever the others write. Not to be
    // called while another thread writes through an array sharing the storage.
    void freeze();
    // The mapped file the values are read from; null for values in memory.
    const MappedFile *mappedFile() const;
    // IOError naming the file when the values are read from a mapped file that
    // changed since it was mapped (MappedFile::changed: they may be another
    // program's or zeros now); nothing for values in memory. copy(), astype(),
    // toDoubleVector(), toFloatVector(), identical() and the copy of a first
    // mutableRawData() ask it after reading (a copy refused this way is not kept).
    void checkSource() const;
    // Whether two arrays use the same storage.
    bool sharesStorageWith(const NdArray &o) const { return storage_ == o.storage_; }

    // Raw element access; the template checks the element type (TypeError).
    const void *rawData() const;
    template <class T> const T *data() const { checkType(dtypeOf<T>()); return static_cast<const T *>(rawData()); }
    template <class T> std::span<const T> span() const { return {data<T>(), size()}; }
    // Writable access: copies a read-only mapping first; writes to shared writable
    // storage are seen by every array sharing it (as with NumPy views).
    void *mutableRawData();
    template <class T> T *mutableData() { checkType(dtypeOf<T>()); return static_cast<T *>(mutableRawData()); }

    // Element i (flat index) as a double, whatever the element type.
    double at(size_t i) const;
    // All elements converted to double / float (a new vector).
    std::vector<double> toDoubleVector() const;
    std::vector<float> toFloatVector() const;

    // An independent copy with its own writable storage.
    NdArray copy() const;
    // Converted copy (the same array shared when the type already matches and
    // copy is false).
    NdArray astype(DType t, bool copyAlways = true) const;
    // Elements [start, stop) of a 1-D array (or rows of a 2-D one), clamped to the
    // array the way a slice is: negative positions count from the end, positions
    // beyond the ends stop there. Shares storage.
    NdArray slice(long long start, long long stop) const;
    // Same elements, other shape (ValueError when the sizes differ). Shares storage.
    NdArray reshaped(Shape shape) const;
    void reshape(Shape shape);

    // Element-wise equality of type, shape and values (NaN equals NaN here).
    bool identical(const NdArray &o) const;

    struct Storage;

private:
    template <class T> void adoptVector(std::vector<T> values);
    void checkType(DType wanted) const;

    DType dtype_ = DType::Float64;
    Shape shape_{0};
    std::shared_ptr<Storage> storage_;
    size_t offset_ = 0;   // in bytes from the storage start
};

// Storage of an array: a block of bytes kept alive by holder (an owned vector, or
// the owner of a read-only file mapping).
struct NdArray::Storage {
    std::shared_ptr<void> holder;
    std::byte *bytes = nullptr;
    size_t size = 0;          // in bytes
    bool readOnly = false;
    const MappedFile *source = nullptr;   // kept alive by holder
};

template <class T> void NdArray::adoptVector(std::vector<T> values)
{
    static_assert(std::is_arithmetic_v<T>);
    dtype_ = dtypeOf<T>();
    shape_ = {values.size()};
    offset_ = 0;
    storage_ = std::make_shared<Storage>();
    if constexpr (std::is_same_v<T, bool>) {
        auto bytes = std::make_shared<std::vector<uint8_t>>(values.begin(), values.end());
        storage_->bytes = reinterpret_cast<std::byte *>(bytes->data());
        storage_->size = bytes->size();
        storage_->holder = std::move(bytes);
    } else {
        // The vector moves into the storage: no copy of the values.
        auto vec = std::make_shared<std::vector<T>>(std::move(values));
        storage_->bytes = reinterpret_cast<std::byte *>(vec->data());
        storage_->size = vec->size() * sizeof(T);
        storage_->holder = std::move(vec);
    }
}

} // namespace velmora
