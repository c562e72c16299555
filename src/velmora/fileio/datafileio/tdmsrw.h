#pragma once
// Reader of TDMS files into a sampled-signal object: one sweep per group, one channel
// per group channel, names made identifier-shaped, the sampling rate from "fs" or
// "wf_increment", the unit from the channel's unit properties, the file-level
// properties in the file information.
#include "tdms/tdms.h"
#include "velmora/utils/vlmbase/vlmdata.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class Tdms_io {
public:
    explicit Tdms_io(std::optional<QString> filename = std::nullopt) : filename(std::move(filename)) {}

    // Reads the whole file afresh. Errors: the TDMS reader's (IOError, FormatError), a
    // file without groups ("Not data exist in this file!"), a channel without "fs" and
    // "wf_increment" (KeyError) or with a zero increment, a channel of texts.
    std::shared_ptr<VlmSamData> read() const;
    // One channel with the key chosen for it.
    VlmChannel getchanne(tdms::Channel &channel, const QString &channelname) const;

    std::optional<QString> filename;
};

// A name with its spaces removed when that is an identifier ("^[a-zA-Z_][a-zA-Z0-9_]*$"),
// else nothing.
std::optional<QString> identifierName(const QString &name);

} // namespace velmora
