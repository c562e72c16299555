#pragma once
// Spectra of a spectrum-image item into a workbook (the computation behind "Extract
// Spectrum" of the spectrum window; no widgets).
//
// A spectrum is one value per wavelength column of a frame image: the rows of the
// whole image, or of the region drawn on it, reduced column by column by their mean or
// sum, minus the background region's spectrum when asked. The x values are converted
// to the chosen unit: the wavelength in nm, the Raman shift (1/laser - 1/x) * 1e7 or
// the wavenumber 1e7 / x in cm^-1.
//
// The sheet "result" holds the x values, then one column per spectrum ("A", "B", ...);
// when the frames' x values differ (their own wavelengths, or a frame of another
// shape) every spectrum gets its own x column before it: the shown frame's wavelengths
// would label another frame's spectrum with wavelengths it was not taken at. Shorter
// columns end in NaN. Header: Name (the x unit's name / "Intensity_frame<k>"), Label
// X/Y, Unit ("$unit$" / "a.u."), dtype float64; header texts are cut to 20 characters.
//
// Every reason an extraction cannot run is a ValueError with a message for the user:
// no region drawn, a background of another length, a laser wavelength of 0 for the
// Raman shift, an x value of 0 for a shift or wavenumber, a frame without the region.
// The frames of "all frames" are reduced in parallel.
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmspe.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/vlmspewidget/specregion.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

struct ExtractionChoice {
    bool allFrames = false;
    bool fullImage = false;
    bool mean = true;
    bool removeBackground = false;
    int xunit = 0;               // 0 wavelength, 1 Raman shift, 2 wavenumber
    QString xunitText = QStringLiteral("wavelength / nm");
    double laser = 785;

    // From the dialog's record (specdatakit.h).
    static ExtractionChoice fromRecord(const Record &values);
};

struct Spectrum {
    std::vector<double> x;
    std::vector<double> y;
};

// What the window shows: the item, the region of interest in view and the frame shown
// (its region data), the drawn region and the background region (either may be null).
struct SpectrumSource {
    const VlmSpeData *item = nullptr;
    QString roiName;
    const VlmROI *shown = nullptr;
    const RegionOfInterest *region = nullptr;
    const RegionOfInterest *background = nullptr;
};

// With stop and done (a run on a thread of its own): done counts the frames reduced, and
// once stop is true the frames not yet reduced are left out (the caller drops the result).
std::vector<Spectrum> extractSpectra(const SpectrumSource &source, const ExtractionChoice &choice,
                                     const std::atomic<bool> *stop = nullptr, std::atomic<std::int64_t> *done = nullptr);
// About how many bytes of pixels an extraction reads.
qint64 extractionBytes(const SpectrumSource &source, const ExtractionChoice &choice);
// x values (nm) in the chosen unit.
std::vector<double> convertX(const std::vector<double> &nm, const ExtractionChoice &choice);
// The one-sheet workbook "result" of spectra whose x values are already converted.
std::shared_ptr<VlmTbModel> spectraWorkbook(const std::vector<Spectrum> &spectra, const ExtractionChoice &choice);

} // namespace velmora
