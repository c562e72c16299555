#pragma once
// Reader of TDMS files into a sampled-signal object: one sweep per group, one channel
// per group channel, names made identifier-shaped, the sampling rate from "fs" or
// "wf_increment", the unit from the channel's unit properties, the file-level
// properties in the file information. Channels with NI scales (DAQmx raw data among
// them) hold their scaled values; scales that cannot be applied fail the read.
//
// incompleteFileText(file) is the message for a file that ended early or whose data
// stop inside a chunk of a segment (empty for a whole one).
#include "tdms/tdms.h"
#include "velmora/utils/vlmbase/vlmdata.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class Tdms_io {
public:
    explicit Tdms_io(std::optional<QString> filename = std::nullopt) : filename(std::move(filename)) {}

    // Reads the whole file afresh. Errors: the TDMS reader's (IOError, FormatError, also
    // when every channel's scales cannot be applied), a
    // file without groups ("Not data exist in this file!"), a channel without "fs" and
    // "wf_increment" (KeyError) or with a zero increment, a channel of texts.
    // A file that ended early is read as far as it goes, and a channel whose scales
    // cannot be applied is left out; shortfall, when given, then says what is missing
    // and how much was read, one line per refused channel naming it (it is emptied for
    // a whole file).
    std::shared_ptr<VlmSamData> read(QString *shortfall = nullptr) const;
    // One channel with the key chosen for it.
    VlmChannel getchanne(tdms::Channel &channel, const QString &channelname) const;

    std::optional<QString> filename;
};

// What a file cut off before its end, or one with a segment whose data stop inside a
// chunk, lacks and how much of it was read; empty for a complete file.
QString incompleteFileText(const tdms::File &file);

// A name with its spaces removed when that is an identifier ("^[a-zA-Z_][a-zA-Z0-9_]*$"),
// else nothing.
std::optional<QString> identifierName(const QString &name);

} // namespace velmora
