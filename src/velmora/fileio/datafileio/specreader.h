#pragma once
// SPE camera spectrum files (header versions 2.x and 3.0): the binary header fields,
// the table of sample types, and the acquisition values of a version 3 file cut out
// of the XML footer on its last line.
//
// The forms that take a file name (the stand-alone converter's) leave the footer dump
// "Vog_new.txt" in the working folder whenever they read a version 3 footer: one line
// per line of the file in its printable form (written whole or not at all). The forms
// that take the file's bytes (the SPE reader of the import) write nothing.
#include "core/ndarray.h"
#include "core/record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

// The thirteen values cut out of a version 3 footer.
struct SpeFooter {
    QString Version, Frame, Width, Height, Laser, Date, Time;
    qint64 ExpTime = 0;
    QString CWL, Grating, BG;
    QStringList Wavedata;
    std::vector<double> WavedataRound;
};

// The sixteen values of one file's header. Fields 3 to 13 are numbers for version 2
// files and the footer's texts (ExpTime a whole number) for version 3 files.
struct SpeHeader {
    std::optional<DType> np_type;   // nothing for the table's two empty entries
    int itemsize = 8;
    qint64 Count = 0;
    Value Version, Frame, Width, Height, Laser, Date, Time, ExpTime, CWL, Grating, BG;
    List Wavedata;                  // doubles (version 2) or texts (version 3)
    std::vector<double> WavedataRound;
    // From the binary header whatever the version: used to lay out the frames.
    qint64 frameWidth = 0, frameHeight = 0, numFrames = 0;
};

// The element type of a sample-type code (codes 4 and 7 have none; the item size is
// then 8). IndexError for codes outside 0..8 (negative ones included).
std::optional<DType> to_np_type(int code);
int spe_itemsize(int code);

// One little-endian field at a byte offset: "f", "d", "h", "H", "i" (a repeat count
// in front reads that many and gives the first). ValueError when the bytes end first.
Value from_bytes(std::span<const std::byte> b, const QString &format, qint64 offset);
// "Ns": N raw bytes at offset.
QByteArray from_bytes_raw(std::span<const std::byte> b, qint64 count, qint64 offset);

// The footer of a version 3 file: the file's last line in the printable form of a
// byte string (b'...'), searched by fixed texts. Errors: an unreadable or empty file,
// a width or a wavelength or exposure that is no number, a width beyond the size of
// the file.
SpeFooter openXMLline(const QString &filename);
SpeFooter openXMLline(std::span<const std::byte> file);
// The footer dump of a file's bytes, written to "Vog_new.txt" in the working folder.
void writeFooterDump(std::span<const std::byte> file);

// The header of an SPE file (the footer too for version 3 and later). Errors: an
// unreadable file, a file too short for a field, an unknown sample-type code, a
// version 2 file with a 1 x 1 frame, a frame larger than the file.
SpeHeader fetchData(const QString &filename);
// With `wavelengths` false a version 2 header leaves Wavedata and WavedataRound empty
// (the import reader takes one wavelength per column itself), so a 1 x 1 frame is no
// error there.
SpeHeader fetchData(std::span<const std::byte> file, bool wavelengths = true);

// The printable form of a byte string, as Python writes bytes (b'...').
QString bytesRepr(std::span<const std::byte> bytes);
// Python's round(x, n) of a double: the nearest multiple of 10^-n to its exact value,
// halves to even.
double pyround(double x, int n);

} // namespace velmora
