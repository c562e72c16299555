#pragma once
// Column types, named exactly as pandas prints them.
#include <QString>

#include <vector>

namespace velmora::frame {

enum class DType { Float64, Float32, Int64, Bool, Object, Datetime, Category };

// "float64", "float32", "int64", "bool", "object", "datetime64[ns]", "category".
QString dtypeName(DType t);
const char *dtypeCName(DType t);

// A type name as pandas' astype takes it: the names above and the usual aliases
// ("float", "f8", "double", "int", "i8", "O", "datetime64", "M8[ns]", ...). TypeError
// "data type 'x' not understood" for anything else. "str" is not a dtype of its own
// (it casts to object texts): see Column::astype(QString).
DType dtypeFromName(const QString &name);

bool isNumeric(DType t);        // float64, float32, int64 (not bool)
bool isFloating(DType t);

// The type of an array interleaving columns of these types (DataFrame.to_numpy):
// numeric types widen to float64 (int64 alone stays int64, float32 alone float32),
// anything else mixed gives object.
DType commonDtype(const std::vector<DType> &types);

} // namespace velmora::frame
