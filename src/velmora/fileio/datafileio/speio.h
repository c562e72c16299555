#pragma once
// Reader of SPE spectrum files (versions 2.x and 3.0) into a spectrum-image object:
// one frame per recorded frame ("frame0", "frame1", ...), each holding the whole
// sensor image as the one region "roi0" (rows x columns, columns along the spectral
// axis), the wavelength of every column, and the header values as file information.
#include "velmora/utils/vlmbase/vlmspe.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class SpeFile {
public:
    explicit SpeFile(std::optional<QString> filename = std::nullopt) : filename(std::move(filename)) {}
    // Reads the file afresh. Errors: those of the header reading, and a file that
    // holds fewer frames than its header says (ValueError).
    std::shared_ptr<VlmSpeData> read() const;

    std::optional<QString> filename;
};

} // namespace velmora
