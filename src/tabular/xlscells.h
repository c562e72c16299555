#pragma once
// Cell values shared by the .xlsx and .xls readers: number formats that show dates,
// serial dates, and numbers as pandas receives them.
#include "frame/scalar.h"

#include <QString>

namespace velmora::tabular {

// Whether a number format shows dates or times (openpyxl's test: the first section,
// quoted literals and bracketed codes other than elapsed time removed).
bool isDateFormat(const QString &code);
// Whether it shows elapsed time ([h]:mm:ss and the like).
bool isTimedeltaFormat(const QString &code);
// Excel's built-in date and time formats by id (empty for other ids).
QString builtinFormat(int id);
// A serial date as read_excel hands it over: a timestamp, a time-of-day text for
// values below one day, an elapsed-time text for elapsed-time formats.
frame::Scalar serialDate(double value, bool date1904, bool timedelta);
// Integral numbers as integers, others as floats.
frame::Scalar numberScalar(double v);

} // namespace velmora::tabular
