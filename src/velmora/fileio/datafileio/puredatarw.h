#pragma once
// Reader of raw sample files: nothing but 32-bit floats in the machine's byte order.
// The whole file is mapped read-only and becomes the one channel "Current" of the
// sweep "sweep0" without a copy: opening costs the same for any size, and the
// mapping lives as long as the channel's array (a write copies the samples first).
#include "velmora/utils/vlmbase/vlmdata.h"

#include <QString>

#include <memory>
#include <optional>
#include <type_traits>

namespace velmora {

class PureData_io {
public:
    // The sampling rate a file is read at when none is given (samples per second).
    static constexpr qint64 defaultFs = 500000;

    explicit PureData_io(std::optional<QString> filename = std::nullopt, qint64 fs = defaultFs,
                         QString unit = QStringLiteral("pA"))
        : filename(std::move(filename)), fs(fs), unit(std::move(unit))
    {
    }
    // The sampling rate must be of an integer type: a floating-point rate, even a
    // whole one, is refused when the code is compiled.
    template <class F, std::enable_if_t<!std::is_integral_v<F>, int> = 0>
    PureData_io(std::optional<QString> filename, F fs, QString unit = QStringLiteral("pA")) = delete;

    // Maps the file afresh. Errors: no or an unreadable file (IOError, TypeError
    // without a name), an empty file or one whose size is no multiple of 4 (ValueError).
    std::shared_ptr<VlmSamData> read() const;

    std::optional<QString> filename;
    qint64 fs;
    QString unit;
};

// "filename", "filedate" ("%Y%m%d") and "filetime" ("%H:%M:%S") of a file's last
// modification in local time.
Record fileTimes(const QString &filename);

} // namespace velmora
