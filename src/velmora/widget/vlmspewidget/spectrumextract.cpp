/*
 * Turns frame regions into spectra and lays the spectra out as a one-sheet workbook. The dialog's
 * record becomes an ExtractionChoice, extractSpectra runs frameSpectrum for the shown frame or for
 * every frame on pool threads, and convertX changes the unit once all frames are reduced.
 * spectraWorkbook does no conversion itself, so it must get the spectra extractSpectra returned
 * together with the same choice, which then only names the unit. extractionBytes follows the same
 * choice of frames and regions without reading pixels. The source is a set of bare pointers, which
 * must stay valid until a call returns.
 */
#include "velmora/widget/vlmspewidget/spectrumextract.h"

#include "core/errors.h"
#include "frame/dataframe.h"
#include "frame/ndarray.h"
#include "velmora/utils/vlmbase/vlmarray.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace velmora {

namespace {

// The literal is the lookup key within this translation context; without a translation it comes
// back unchanged, so the %1 places are filled after the lookup.
QString text(const char *source) { return QCoreApplication::translate("SpecDataViewer", source); }

// One frame's spectrum from its region of interest.
Spectrum frameSpectrum(const SpectrumSource &source, const ExtractionChoice &choice, const VlmROI &data)
{
    // Runs on pool threads when all frames are extracted, so it only reads the source and the
    // choice and builds its result locally.
    Spectrum s;
    if (choice.fullImage) {
        // Another frame's region may hold no image (a store file's array of one
        // dimension): its shape was read past its end.
        if (data.data().ndim() != 2)
            throw ValueError(text("A region of a frame holds an array of %1 dimensions, not an image of rows and "
                                  "columns.")
                                 .arg(data.data().ndim()));
        const qint64 rows = qint64(data.dim()[0]), cols = qint64(data.dim()[1]);
        s.x = data.wavelength().toDoubleVector();
        // The slice names the column range first and the rows second, the reverse of the array's
        // shape order.
        s.y = reduceRows(readBlock(data.data(), ArraySlice{0, cols, 0, rows}), choice.mean);
        // Gives x and y one length: missing wavelengths become NaN and surplus ones are dropped.
        // With 1024 columns and 1000 wavelengths, the last 24 x values are NaN.
        s.x.resize(s.y.size(), std::numeric_limits<double>::quiet_NaN());
        return s;
    }
    RegionValues cut = cutRegion(*source.region, data);
    s.x = std::move(cut.x);
    s.y = reduceRows(cut.values, choice.mean);
    // The whole-image branch has already returned, so this applies to region spectra alone.
    if (choice.removeBackground && source.background) {
        const std::vector<double> bg = backgroundSpectrum(*source.background, data, choice.mean);
        // Checked before the loop because bg is indexed by the positions of y.
        if (bg.size() != s.y.size())
            throw ValueError(text("The background region covers %1 columns but the region covers %2: they must be "
                                  "equally long to subtract the background.")
                                 .arg(bg.size())
                                 .arg(s.y.size()));
        for (size_t i = 0; i < s.y.size(); ++i) s.y[i] -= bg[i];
    }
    return s;
}

} // namespace

ExtractionChoice ExtractionChoice::fromRecord(const Record &values)
{
    ExtractionChoice c;
    // Any text but "current" selects all frames, whereas the whole image and the mean need their
    // exact words; any other method text gives the sum.
    c.allFrames = values.at(QStringLiteral("framerange")).toString() != u"current";
    c.fullImage = values.at(QStringLiteral("sectionrange")).toString() == u"full";
    c.mean = values.at(QStringLiteral("method")).toString() == u"mean";
    c.removeBackground = values.at(QStringLiteral("removerf")).toBool();
    // The unit is a pair: its index, which convertX works by, then the text shown for it, which
    // spectraWorkbook splits into name and unit.
    const List &unit = values.at(QStringLiteral("xunit")).toList();
    c.xunit = int(unit.at(0).toInt());
    c.xunitText = unit.at(1).toString();
    c.laser = values.at(QStringLiteral("laser")).toDouble();
    return c;
}

std::vector<Spectrum> extractSpectra(const SpectrumSource &source, const ExtractionChoice &choice,
                                     const std::atomic<bool> *stop, std::atomic<std::int64_t> *done)
{
    if (!source.item || !source.shown) throw ValueError(text("No frame is shown yet."));
    if (!choice.fullImage && !source.region) throw ValueError(text("Draw a region on the image first."));
    std::vector<Spectrum> out;
    if (!choice.allFrames) {
        out.push_back(frameSpectrum(source, choice, *source.shown));
        if (done) ++*done;
    } else {
        // The regions are gathered on the calling thread first, so a frame without the region ends
        // the run before any frame is reduced.
        std::vector<const VlmROI *> regions;
        for (const auto &[frame, data] : *source.item) {
            const VlmROI *roi = data.regionmap().find(source.roiName);
            if (!roi) throw ValueError(text("Frame %1 holds no region %2.").arg(frame, source.roiName));
            regions.push_back(roi);
        }
        // A frame's error comes back to this thread as it is: thrown on a pool thread it
        // reached the caller as QUnhandledException, which no handler of an Error
        // catches, and the program ended.
        struct Outcome {
            Spectrum spectrum;
            std::exception_ptr error;
        };
        // Blocks until every frame has been handled, which keeps the references captured by the
        // lambda valid, and returns the outcomes in the order of regions, whichever thread
        // finishes first.
        const std::vector<Outcome> outcomes = QtConcurrent::blockingMapped<std::vector<Outcome>>(
            regions, [&](const VlmROI *roi) {
                Outcome o;
                // A frame skipped here yields an empty outcome and isn't counted in done.
                if (stop && stop->load()) return o;
                try {
                    o.spectrum = frameSpectrum(source, choice, *roi);
                } catch (...) {
                    o.error = std::current_exception();
                }
                // Failed frames count as well, so without a stop done grows by the full number of
                // frames.
                if (done) ++*done;
                return o;
            });
        // Tested before the errors, so a stopped run returns an empty list even if a frame failed.
        // Past this point the first error in frame order is the one thrown.
        if (stop && stop->load()) return {};
        for (const Outcome &o : outcomes)
            if (o.error) std::rethrow_exception(o.error);
        for (const Outcome &o : outcomes) out.push_back(o.spectrum);
    }
    for (Spectrum &s : out) s.x = convertX(s.x, choice);
    return out;
}

qint64 extractionBytes(const SpectrumSource &source, const ExtractionChoice &choice)
{
    // An estimate has no message to give, so it answers 0 where extractSpectra throws.
    if (!source.item || !source.shown) return 0;
    // The pixels one frame's spectrum reads: the whole image, or the region's bounding
    // rectangle (a line's samples, as doubles).
    const auto frameBytes = [&](const VlmROI &data) -> qint64 {
        const NdArray &a = data.data();
        if (choice.fullImage || !source.region || a.ndim() != 2) return qint64(a.nbytes());
        if (source.region->kind() == RegionOfInterest::Kind::Line) {
            const QSizeF size = source.region->state().size;
            // Each side counts as at least one sample: a line of 200 by 0 gives 200 * 1 * 8 = 1600
            // bytes.
            return qint64(std::max(1.0, size.width()) * std::max(1.0, size.height()) * sizeof(double));
        }
        const ArraySlice s = getArraySlice(*source.region, qint64(a.shape()[0]), qint64(a.shape()[1]));
        return s.rows() * s.cols() * qint64(dtypeSize(a.dtype()));
    };
    if (!choice.allFrames) return frameBytes(*source.shown);
    qint64 bytes = 0;
    // Frames without the region add nothing here, while the extraction itself refuses them.
    for (const auto &[frame, data] : *source.item)
        if (const VlmROI *roi = data.regionmap().find(source.roiName)) bytes += frameBytes(*roi);
    return bytes;
}

std::vector<double> convertX(const std::vector<double> &nm, const ExtractionChoice &choice)
{
    if (choice.xunit == 0) return nm;
    if (choice.xunit == 1 && choice.laser == 0)
        throw ValueError(text("The laser wavelength is 0 nm: a Raman shift needs the wavelength of the laser."));
    std::vector<double> out(nm.size());
    for (size_t i = 0; i < nm.size(); ++i) {
        const double x = nm[i];
        // Tested before the division below. NaN is not equal to 0, so padded positions pass
        // through and stay NaN.
        if (x == 0)
            throw ValueError(text("A wavelength of 0 nm has no Raman shift or wavenumber: check the wavelengths of "
                                  "the file."));
        // With a laser of 785 nm, an x of 800 nm gives a shift of about 238.9 cm^-1, or a
        // wavenumber of 12500 cm^-1. The factor 1e7 is the number of nanometres in a centimetre.
        out[i] = choice.xunit == 1 ? (1 / choice.laser - 1 / x) * 10000000.0 : 10000000.0 / x;
    }
    return out;
}

std::shared_ptr<VlmTbModel> spectraWorkbook(const std::vector<Spectrum> &spectra, const ExtractionChoice &choice)
{
    using frame::Scalar;
    // The unit's name and unit: the shown text split at " / "; a text without it keeps
    // the whole text as the name and the unit of the chosen index.
    QString name = choice.xunitText, unit;
    // "wavelength / nm" splits into "wavelength" and "nm"; the 3 below is the length of the
    // separator.
    const qsizetype cut = choice.xunitText.indexOf(QStringLiteral(" / "));
    if (cut >= 0) {
        name = choice.xunitText.left(cut);
        unit = choice.xunitText.mid(cut + 3);
    } else {
        unit = choice.xunit == 0 ? QStringLiteral("nm") : QStringLiteral("cm^{-1}");
    }
    // NaN counts as equal to NaN in the comparison, otherwise the padding from frameSpectrum would
    // make identical axes look different. Three spectra give four columns with a shared x and six
    // without.
    bool sharedX = true;
    for (const Spectrum &s : spectra)
        if (s.x.size() != spectra.front().x.size() ||
            !std::equal(s.x.begin(), s.x.end(), spectra.front().x.begin(),
                        [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }))
            sharedX = false;

    std::vector<std::vector<double>> columns;
    // Four header rows, one cell per column: whatever pushes a column must also push a cell to
    // each row, or the header shifts against the data.
    std::vector<std::vector<Scalar>> header(4);
    auto addX = [&](const std::vector<double> &x) {
        columns.push_back(x);
        header[0].emplace_back(name);
        header[1].emplace_back(QStringLiteral("X"));
        header[2].emplace_back(QStringLiteral("$") + unit + QStringLiteral("$"));
        header[3].emplace_back(QStringLiteral("float64"));
    };
    if (sharedX && !spectra.empty()) addX(spectra.front().x);
    for (size_t k = 0; k < spectra.size(); ++k) {
        if (!sharedX) addX(spectra[k].x);
        columns.push_back(spectra[k].y);
        // k is the position in the list, counted from 0, so a single extracted frame is always
        // labelled 0.
        header[0].emplace_back(QStringLiteral("Intensity_frame%1").arg(k));
        header[1].emplace_back(QStringLiteral("Y"));
        header[2].emplace_back(QStringLiteral("a.u."));
        header[3].emplace_back(QStringLiteral("float64"));
    }
    size_t length = 0;
    for (const auto &c : columns) length = std::max(length, c.size());
    // Header cells hold at most 20 characters; a longer text (a long unit name) is cut.
    const int width = 20;
    for (auto &row : header)
        for (Scalar &s : row) s = Scalar(s.str().left(width));

    const QStringList names = iter_all_strings(qint64(columns.size())).toList();
    frame::FrameInput::Mapping mapping;
    for (size_t i = 0; i < columns.size(); ++i) {
        std::vector<double> c = columns[i];
        // Pads to the longest column so that all columns of the sheet have the same number of
        // rows.
        c.resize(length, std::numeric_limits<double>::quiet_NaN());
        mapping.emplace_back(Scalar(names[qsizetype(i)]), frame::ColumnInput(std::move(c)));
    }
    const frame::DataFrame values = frame::DataFrame::fromColumns(std::move(mapping));
    VlmArray sheet(values, frame::NDArray::textRows(header, width));
    sheet.setAttrinfo(Record{{QStringLiteral("model"), QStringLiteral("customized")},
                             {QStringLiteral("filename"), QString()},
                             {QStringLiteral("comments"), QString()},
                             {QStringLiteral("range"), 0}});
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("result"), std::move(sheet));
    return book;
}

} // namespace velmora
