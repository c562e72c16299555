#pragma once
// Number and text forms as Python writes them: the shortest float text that reads
// back to the same double ("0.1", "1e-05", "1.5e+16", "nan", "inf"), and the quoted
// text form of a string. Shared by the record type, the frame library and the writers.
#include <QString>
#include <string>
#include <string_view>

namespace velmora {

// Python's repr(float).
QString formatPyFloat(double d);
// The same for a float32 number, as NumPy writes one: its own shortest text
// ("0.1234567", "1e+20"), not that of the double it widens to ("0.12345670163631439").
QString formatPyFloat32(float f);
// Python's "{:.Nf}" of a double: fixed-point, exactly rounded from the binary value (an
// exact tie to the even digit, unlike Qt's number texts), whatever the C locale says;
// "-0.00" for a negative zero; "nan", "inf", "-inf".
QString formatPyFixed(double value, int decimals);
// Appends the same text as UTF-8 to out (fast path for writers).
void appendPyFloat(std::string &out, double d);
// Lays out the shortest scientific text of a finite number ("-1.5e+16", as
// std::to_chars writes it) the way Python's repr does; serves float32 values too.
void appendReprLayout(std::string &out, std::string_view scientific);
// float(text): decimal or scientific text, "nan", "inf", "-inf", "infinity"; spaces
// around are allowed. ok (if given) tells whether the whole text was a number.
double parsePyFloat(QStringView text, bool *ok = nullptr);
// repr(str): 'text' with Python's choice of quotes and escapes.
QString pyQuote(const QString &s);

} // namespace velmora
