#pragma once
// The stand-alone SPE converter: an SPE file converted into a folder of its own (a
// text table of its spectra with information lines, one spectrum image per frame, the
// false-colour map of the frame sums of a square spectral map), converted tables read
// back (information lines, wavelengths as relative wavenumbers, maps as .npy arrays),
// and a folder of one-spectrum SPE files collected into one CSV table of reference
// spectra.
//
// It reports through plain lines on standard output (logging::printLine). Everything
// runs on the calling thread; the images are drawn by the figure engine, which renders
// on any thread, so a caller with a window runs these off its GUI thread.
//
// Files: each table, array and CSV file is written whole or not at all (a failure
// leaves an earlier file of that name as it was); the folders are created, an existing
// folder is reused and its files of the same names replaced. Nothing else of a user's
// files is touched. A conversion that fails part-way lists the files it had written
// ("Written before the failure: ...") before the error reaches the caller.
#include "core/record.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// Text form of a header value in the converted files: texts unchanged, whole numbers in
// decimal, real numbers in Python's shortest form (512.0, 0.25, 1e-05).
QString speValueText(const Value &v);

// One text table of the file: "<FolderName>/<spe_file_name>.txt" with the nine
// information lines (header), the column-header row (always tab-separated) and the
// first row of every frame, one row per frame or (invert) one row per wavelength.
// Data values are separated by a tab when space is exactly "tab", else by "; ".
// Errors: those of fetchData, a width, height or frame count that is no whole number
// or negative, a file shorter than its frames, fewer wavelengths than the width, a
// folder that cannot be written. Returns the path written; appends it to *written.
QString convert_txt(const QString &filename, const QString &FolderName, const QString &spe_file_name,
                    const QString &space = QStringLiteral("tab"), bool header = true, bool invert = false,
                    QStringList *written = nullptr);

// The information block of a file's header on standard output, as the plots print it.
void printSpeInformation(const Value &Version, const Value &Frame, const Value &Width, const Value &Height,
                         const Value &Laser, const Value &Date, const Value &Time, const Value &ExpTime,
                         const Value &CWL, const Value &Grating, const Value &BG);

// Every frame drawn as intensity against the rounded wavelengths and saved as
// "<FolderName>/Frame_<n>.png" (n from 1) at 300 dpi, after the information block and
// one progress line per frame. Errors end the call at the frame concerned (a frame
// beyond the end of the file, a wavelength axis of another length than a frame, a
// folder that cannot be written); the images written before stay and are in *written.
void singleSpectra_plot(const QString &filename, const QString &FolderName, QStringList *written = nullptr);

// Shown before it is saved when given; returns when the user is done with it.
using SpeMapViewer = std::function<void(const QImage &map)>;

struct SpectralMap {
    qint64 side = 0;            // whole part of the square root of the frame count
    std::vector<double> sums;   // one per frame, in frame order (row r, column c: r * side + c)
    QString file;               // the image written, empty when the map stage failed
};

// The sum of every frame (integer samples summed exactly), arranged row by row as the
// side x side map of a square spectral map, drawn as a false-colour image and saved as
// "<FolderName>/SpectralMap.png". A failure of the map stage (a frame count that is no
// square, a folder that cannot be written) prints its message and leaves `file` empty;
// errors before it (reading the file, a frame beyond its end) reach the caller.
SpectralMap spectralMap_integral(const QString &filename, const QString &FolderName, const SpeMapViewer &viewer = {},
                                 QStringList *written = nullptr);

struct SpeConvertOptions {
    bool spectralMap = false;
    bool singleSpectra = true;
    bool convert = true;
    QString space = QStringLiteral("tab");
    bool header = true;
    bool invert = true;
    // Write into the shared folder "txt-Files" beside the SPE file instead of a folder
    // of its own.
    bool referenzspektren = false;
    SpeMapViewer viewer;
};

struct SpeConversion {
    QString folder;        // where the files went
    QString baseName;      // the file's name less ".spe"
    QString textFile;      // the text table, when converted
    QStringList written;   // every file written, in order
};

// One SPE file ("<dir>/<name>.spe", the ending in any case) converted into
// "<dir>/<name>" (or "<dir>/txt-Files"), created when missing: the frame images, the
// map and the text table as the options choose. ValueError for a path that does not
// end in ".spe"; IOError for a folder that cannot be created.
SpeConversion spectra_from_spe(const QString &FileName, const SpeConvertOptions &options = {});

// The shift in cm^-1 of a wavelength (nm) from the laser wavelength (nm):
// (1e7 / laser - 1e7 / x), positive for wavelengths longer than the laser's.
// ValueError for a single wavelength of 0; in a list a 0 gives an infinite value.
double rel_wavenumber(double x, double laser_wavelength);
std::vector<double> rel_wavenumber(const std::vector<double> &x, double laser_wavelength);

// The information lines ("#label: value") among the first 20 lines and first 800
// characters of a text table, label -> value (a double when the value reads as a
// number, else its text with its leading blank). A value runs to the next ":".
// IOError for an unreadable file, ValueError for an information line without ":".
Record read_infos(const QString &path);

// The numeric rows of a converted text table: on each line the text from the first "#"
// or "Wavelength" on is ignored, empty lines are skipped, fields are split at white
// space. ValueError for a field that is no number or rows of different lengths.
std::vector<std::vector<double>> loadSpectraTable(const QString &path);

struct SpectralArrays {
    std::vector<size_t> shape;          // (side, side, P)
    std::vector<double> data;           // row-major: [r][c][k] is spectrum r*side + c at row k
    std::vector<double> wellenlaenge;   // P relative wavenumbers
};

// The text table of a square spectral map (inverted layout, one row per wavelength) as
// the (side, side, P) array of intensities and the relative-wavenumber axis. With
// in_gui false both are saved as "data.npy" and "wellenlaenge.npy" in the folder two
// levels above the table (the folder of the SPE file for a table the driver wrote),
// reported on standard output, and nothing is returned. Errors (nothing saved): an
// unreadable table, no laser wavelength among its information lines, a number of
// spectra that is no square.
std::optional<SpectralArrays> convert_txtnpy(const QString &path, bool in_gui = false);

// A float64 array in NumPy's .npy format (version 1.0), written whole or not at all.
void saveNpy(const QString &path, const std::vector<double> &values, const std::vector<size_t> &shape);

// Every SPE file of FolderName (names ending in ".spe", by name) converted into
// "<FolderName>/txt-Files" and collected into "Referenzspektren_alle.csv" in the folder
// above FolderName: one column per file (its base name), one row per wavelength,
// labelled by its relative wavenumber from the first file's laser line. Every file must
// hold one spectrum over the same wavelengths. Returns the CSV file's path.
QString multiple_spectra(const QString &FolderName);

} // namespace velmora
