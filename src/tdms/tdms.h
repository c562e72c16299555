#pragma once
// Reader of National Instruments TDMS files (the published format: a chain of
// segments, each a 28-byte lead-in, optional metadata and optional raw data).
//
// What is read:
//  - the file object, groups and channels with their properties (latest value of a
//    property wins, objects keep the order in which they first appear);
//  - raw data of every segment: contiguous or interleaved, little- or big-endian,
//    raw-data index reuse ("same as before"), the object list carried over between
//    segments or replaced by a new one, several chunks per segment;
//  - an incomplete final segment (the writer stopped: next-segment offset unset or
//    past the end of the file) is read as far as whole values go, and a final
//    segment whose lead-in or metadata is cut off is ignored; `complete` tells.
//
// Channel data types: every integer type, float32, float64 (also "with unit"),
// booleans, timestamps, complex float32/float64, strings, and DAQmx raw data (raw
// buffers of a given width per sample, read by format-changing and digital-line
// scalers). Extended floats and fixed-point values are refused with FormatError.
//
// Scaling: a channel whose properties hold NI scales ("NI_Number_Of_Scales" above 0)
// and do not say "NI_Scaling_Status" "scaled" gets its values put through the chain
// of scales (tdms/scaling.h) unless the raw values are asked for. A channel whose
// scales cannot be applied is left out of its group and listed in File::refused with
// the reason; the other channels are read.
//
// Every count in the file is checked against the bytes that are really there before
// anything is allocated, so a broken or hostile file costs at most its own size.
#include "core/errors.h"
#include "core/ndarray.h"
#include "core/record.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velmora::tdms {

enum class DataType : std::uint32_t {
    Void = 0,
    I8 = 1,
    I16 = 2,
    I32 = 3,
    I64 = 4,
    U8 = 5,
    U16 = 6,
    U32 = 7,
    U64 = 8,
    SingleFloat = 9,
    DoubleFloat = 10,
    ExtendedFloat = 11,
    SingleFloatWithUnit = 0x19,
    DoubleFloatWithUnit = 0x1A,
    ExtendedFloatWithUnit = 0x1B,
    String = 0x20,
    Boolean = 0x21,
    TimeStamp = 0x44,
    FixedPoint = 0x4F,
    ComplexSingleFloat = 0x08000C,
    ComplexDoubleFloat = 0x10000D,
    DAQmxRawData = 0xFFFFFFFF,
};

// Bytes one value of a type takes in raw data (0 for strings and unknown types).
std::size_t typeSize(DataType t);

// A TDMS timestamp: whole seconds since 1904-01-01 00:00 UTC and positive fractions
// of a second in units of 2^-64 s.
struct Timestamp {
    std::int64_t seconds = 0;
    std::uint64_t fractions = 0;
    bool operator==(const Timestamp &) const = default;
};
// Microseconds since 1970-01-01 00:00 UTC (what NumPy's datetime64[us] holds).
std::int64_t toUnixMicroseconds(const Timestamp &t);
// "YYYY-MM-DDTHH:MM:SS.ffffff" in UTC, the text form of datetime64[us].
QString timestampText(const Timestamp &t);

// The element type a DAQmx scaler code names (0 uint8, 1 int8, 2 uint16, 3 int16,
// 4 uint32, 5 int32, 6 uint64, 7 int64, 8 float32, 9 float64); Void for other codes.
DataType daqmxType(std::uint32_t code);

// One scaler of a channel of DAQmx raw data: where its values come from in every
// segment is in the segment's index; what stays is their type and scale id.
struct DaqmxScaler {
    DataType type = DataType::Void;
    std::uint32_t scaleId = 0;
    bool digitalLine = false;   // one bit of the raw buffer (values 0 and 1)
    NdArray data;               // its values (raw reads; let go once scaled)
};

struct Channel {
    QString name;
    Record properties;
    DataType dataType = DataType::Void;   // Void when the channel never had raw data
    // Samples: integers, floats and booleans in their own element type; timestamps as
    // Int64 microseconds since 1970 (UTC); complex values as shape (n, 2) of float32
    // or float64 (real, imaginary). Empty for strings. Float64 when scaled. DAQmx raw
    // data: its scaler's values when it has one, else empty until scaled.
    NdArray data;
    QStringList strings;   // the values of a string channel
    std::vector<DaqmxScaler> scalers;   // DAQmx raw data only, in the order of its index
    bool scaled = false;   // data went through the channel's scales
};

struct Group {
    QString name;
    Record properties;
    std::vector<Channel> channels;
};

// A channel left out of a scaled read because its scales cannot be applied.
struct RefusedChannel {
    QString group;
    QString channel;
    QString reason;   // the FormatError's message, naming the channel and the scale
};

struct File {
    Record properties;
    std::vector<Group> groups;
    // Channels refused by a scaled read, in file order; the others are read.
    std::vector<RefusedChannel> refused;
    // False when the last segment was cut off (see above).
    bool complete = true;
    // True when a segment that is whole in the file holds raw data that are no whole
    // number of its chunks: its last chunk is read value by whole value, so a channel
    // may hold fewer values than that segment announces.
    bool partialChunk = false;
    // The bytes of the file, and for a cut-off file the size its last segment's
    // lead-in announced (0 when the lead-in says nothing: the writer left the
    // next-segment offset unset, or the lead-in itself is cut off).
    std::uint64_t fileSize = 0;
    std::uint64_t announcedSize = 0;
};

// What a read gives for channels with scales to apply: the scaled values (float64),
// or the raw ones as stored (DAQmx scalers' values kept in `scalers`).
enum class Values { Scaled, Raw };

// Raised by readFile when another program changed the file while it was read: it is
// shorter than when the read began, or of the same size with another modification time
// (written over in place). Whatever the read of such bytes ended in is reported as this
// change ("<file> changed while it was read"). A file that only grew (a recording still
// being written) is read as the segments it held when the read began.
class FileChanged : public IOError {
public:
    using IOError::IOError;
};

// Whole-file reads. IOError when the file cannot be opened, FileChanged (above),
// FormatError when its content is not a TDMS file or is broken before the final
// segment, or when no channel is left because every channel's scales cannot be applied
// (the first one's reason; see tdms/scaling.h). The file is read with pread, not
// mapped; its size and modification time are compared at the start and the end of
// the read and wherever a read fails.
File readFile(const QString &path, Values values = Values::Scaled);
File readBuffer(std::span<const std::byte> bytes, Values values = Values::Scaled);

// The object path of a group or channel ("/'group'", "/'group'/'channel'", single
// quotes doubled), and the reverse; FormatError for a path that is not of that form.
QString objectPath(const QString &group);
QString objectPath(const QString &group, const QString &channel);
QStringList splitObjectPath(const QString &path);

namespace detail {
// Where readFile calls the hook: the file is open (its size and time taken, not a byte
// read), and the lead-ins and metadata are read (the raw data not yet).
enum class ReadStage { Opened, MetadataRead };
// Called by readFile at each stage with the path (tests change the file there); empty:
// none.
void setDuringRead(std::function<void(const QString &path, ReadStage stage)> hook);
} // namespace detail

} // namespace velmora::tdms
