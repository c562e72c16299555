#pragma once
// pandas' to_numeric and to_datetime.
#include "frame/series.h"

namespace velmora::frame {

enum class Errors { Raise, Coerce, Ignore };
enum class Downcast { None, Float };

// to_numeric(values, errors, downcast):
//  - numeric and bool columns pass unchanged, datetimes become their int64 nanoseconds;
//  - object cells: numbers and bools count as numbers, None/NaN and the empty text are
//    missing, texts are read as an int or a float ("1e3", "nan", "inf", blanks around);
//    the result is bool when every cell was a bool, int64 when every cell was an int
//    (or bool), else float64;
//  - a cell that is no number: Raise -> ValueError 'Unable to parse string "x" at
//    position 1' (TypeError "Invalid object type at position 0" for a non-text),
//    Coerce -> NaN, Ignore -> the input returned unchanged;
//  - Downcast::Float: the result is held as float32 when every value survives the
//    narrowing within 5e-4 (NaN and infinities included), else float64; bools stay bool.
ColumnPtr to_numeric(const ColumnPtr &values, Errors errors = Errors::Raise, Downcast downcast = Downcast::None);
Series to_numeric(const Series &s, Errors errors = Errors::Raise, Downcast downcast = Downcast::None);

// to_datetime(values, errors): datetimes pass, numbers are nanoseconds since the epoch,
// texts are parsed (see parseDatetime), None/NaN/"NaT"/"" are NaT. A value that cannot
// be converted: Raise -> ValueError "Unknown string format: x present at position 1"
// (TypeError for bools), Coerce -> NaT, Ignore -> the input unchanged.
ColumnPtr to_datetime(const ColumnPtr &values, Errors errors = Errors::Raise);
Series to_datetime(const Series &s, Errors errors = Errors::Raise);

} // namespace velmora::frame
