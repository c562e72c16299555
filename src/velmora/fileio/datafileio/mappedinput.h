#pragma once
// A measurement file mapped for reading (core/mappedfile.h): a file another
// program cuts short while it is read gives zeros in place of the lost bytes, and
// the reader refuses what it read from them instead of ending the process.
#include "core/errors.h"
#include "core/mappedfile.h"

#include <QString>

#include <memory>

namespace velmora {

// openError (Python's words for a file that cannot be opened) in the language of
// the interface: the readers' message.
IOError readerOpenError(const QString &path);

// The whole file mapped read-only; readerOpenError when it cannot be opened.
std::shared_ptr<const MappedFile> mapInput(const QString &filename);

// IOError "<file> changed while it was read" when the file changed since it was
// mapped, so bytes read as zeros are never taken for its samples.
void checkUnchanged(const MappedFile &file);

// Runs read over the mapped file and returns its result, checking the file after
// it: a failure of read on bytes that changed under it is that IOError too.
template <class Read>
auto readMapped(const MappedFile &file, Read &&read)
{
    try {
        auto result = read();
        checkUnchanged(file);
        return result;
    } catch (const Error &) {
        checkUnchanged(file);
        throw;
    }
}

} // namespace velmora
