#pragma once
// Reader of Axon Binary Format files (ABF 1.x and ABF 2.x) into a sampled-signal
// object: gap-free recordings give the one sweep "sweep0", episodic ones (fixed
// length, oscilloscope and episodic stimulation modes) one sweep per episode
// ("sweep0", "sweep1", ...). Samples are scaled to physical units per channel
// (ADC range and resolution, instrument scale factor, signal gain, programmable gain,
// telegraph gain, instrument and signal offsets) and held as 32-bit floats.
//
// Every header field that steers the reading is checked against its table and the
// data against the file size before anything is allocated.
#include "velmora/utils/vlmbase/vlmdata.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class Abf_io {
public:
    explicit Abf_io(std::optional<QString> filename = std::nullopt) : filename(std::move(filename)) {}
    // Reads the file afresh. Errors: an unreadable file (IOError), a file that is no
    // ABF file or whose header or data do not hold together (FormatError), a
    // recording mode that is not read (event-driven variable-length).
    std::shared_ptr<VlmSamData> read() const;

    std::optional<QString> filename;
};

} // namespace velmora
