#pragma once
// Reader of NumPy's ".npy" arrays and ".npz" archives (the published formats: a magic
// text, a header that is a Python dictionary literal, then the raw elements).
//
// The header is parsed as data by a small literal parser; nothing is ever evaluated
// or unpickled. Arrays of the object type (serialised Python objects) and structured
// arrays are refused with ValueError, as NumPy refuses object arrays without pickle.
//
// Element types read: bool, signed and unsigned integers of 1 to 8 bytes, float16,
// float32, float64, fixed-width texts ("U" and "S") and datetime64 of any unit, in
// either byte order and either memory layout. They arrive in the frame library's
// types: float16 and float32 as float32, integers as int64 (uint64 values beyond the
// int64 range as float64, `changedValues` counting those that became another number),
// texts as object texts, datetime64 as datetime64[ns]; the NumPy type name of the
// stored array is kept beside them.
//
// Sizes are checked against the bytes present before anything is allocated (so are
// the dimensions of an array without elements: none may exceed them); for a
// compressed ".npz" member the uncompressed size the archive states must agree with
// the header and may exceed the compressed size at most by deflate's largest ratio.
// Every ".npz" member is checked against its CRC-32: a damaged member is refused
// with a ValueError naming it.
#include "frame/ndarray.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace velmora::tabular {

struct NpyArray {
    QString dtypeName;                  // NumPy's name of the stored type ("float64", "int32", "str160", ...)
    std::vector<std::int64_t> shape;    // () for a 0-d array
    frame::NDArray values;              // the elements in row-major order, shape as above
    // uint64 values beyond the int64 range make every value a double: the number of
    // values that are not the stored ones (those above 2^53 that no double holds).
    std::size_t changedValues = 0;
};

// IOError when the file cannot be read, ValueError when its content is not a valid
// array of a supported type.
NpyArray readNpy(const QString &path);
NpyArray readNpyBuffer(std::span<const std::byte> bytes);

// The members of an archive in archive order, each under its entry name less a
// ".npy" ending. Every member must hold an array.
std::vector<std::pair<QString, NpyArray>> readNpz(const QString &path);
std::vector<std::pair<QString, NpyArray>> readNpzBuffer(const QByteArray &bytes);

} // namespace velmora::tabular
