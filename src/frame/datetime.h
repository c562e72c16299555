#pragma once
// Calendar arithmetic, parsing and text forms of datetime64[ns] values.
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::frame {

struct CivilTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    std::int64_t nanosecond = 0;   // 0 .. 999'999'999
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(int y, int m, int d);
void civilFromDays(std::int64_t days, int &y, int &m, int &d);
bool validDate(int y, int m, int d);

// Nanoseconds since the epoch; nullopt when outside the datetime64[ns] range
// (1677-09-21 00:12:43.145224192 to 2262-04-11 23:47:16.854775807).
std::optional<std::int64_t> toNanoseconds(const CivilTime &t);
CivilTime fromNanoseconds(std::int64_t ns);

// Text forms. Timestamp str(): "YYYY-MM-DD HH:MM:SS" with ".ffffff" when there are
// microseconds and ".fffffffff" when there are nanoseconds; "NaT" for NaT.
QString timestampText(std::int64_t ns);
// Resolution for writing a whole column as pandas does: the finest component that any
// value needs, or dates only when every value is at midnight.
enum class DateResolution { DatesOnly, Seconds, Milli, Micro, Nano };
void appendTimestamp(std::string &out, std::int64_t ns, DateResolution res);

// Parses a date/time text the way pandas' to_datetime reads strings: ISO 8601 forms
// (2020-01-01, 2020-01-01T12:30:45.123456789, 2020-01, 2020, optional Z or +hh:mm, which
// is converted to UTC), and the usual free forms (03/04/2020 month first unless the
// first number exceeds 12, 2020/03/04, 04.03.2020, 20200304, Jan 5 2020, 5 January 2020,
// 3pm, weekday names). A time without a date takes today's date; a date without a day
// takes the first. nullopt when the text is no date or lies outside the ns range.
std::optional<std::int64_t> parseDatetime(const QString &text);

} // namespace velmora::frame
