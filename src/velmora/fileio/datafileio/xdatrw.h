#pragma once
// Reader of xdat files: a fixed 96-byte little-endian header followed by pairs of
// 32-bit float samples (current, voltage), into a sampled-signal object with the one
// sweep "sweep0" holding the channels "Current" (pA) and "Voltage" (mV).
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmdata.h"

#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// One header field: its key, its format code ("f", "i", "7i") and its byte offset.
struct XdatField {
    QString key;
    QString fmt;
    qint64 offset;
};
// The header layout, in reading order.
extern const std::vector<XdatField> xdata_header;
// Sampling rate (samples per second) by the header's sampling-rate code.
extern const std::vector<qint64> sampling;
// Low-pass filter cut-off by the header's filter code.
extern const std::vector<qint64> CutOffFreq;

// Fixed-layout values of a binary stream at absolute byte positions. Format codes are
// a type letter ("f" 32-bit float, "i" signed 32-bit integer) with an optional repeat
// count in front ("7i"); values are little-endian.
class StructFile {
public:
    explicit StructFile(QIODevice *stream) : stream_(stream) {}
    // The values fmt describes, read at offset (or the current position). ValueError
    // ("unpack requires a buffer of n bytes") when the stream ends first.
    List read_f(const QString &fmt, std::optional<qint64> offset = std::nullopt);
    // Packs args by fmt and writes them at offset (or the current position).
    void write_f(const QString &fmt, std::optional<qint64> offset, const List &args);

private:
    QIODevice *stream_;
};

class Xdat_io {
public:
    explicit Xdat_io(std::optional<QString> filename = std::nullopt) : filename(std::move(filename)) {}

    // The header map: each key of xdata_header with its value (a number, or a list of
    // seven integers for the start and stop times).
    Record read_header() const;
    // Reads the whole file afresh into a new sampled-signal object. Errors: no or an
    // unreadable file (IOError, TypeError without a name), a file shorter than the
    // header, a sample block that is not a whole number of value pairs, a rate or
    // filter code outside its table (IndexError), a start date that is no integer.
    std::shared_ptr<VlmSamData> read() const;

    std::optional<QString> filename;
};

} // namespace velmora
