#pragma once
// One whole member of an archive opened with libzip, as the .xlsx and .npz readers
// take them. Before anything is read the member's stated size is checked against
// deflate's largest ratio; memory then follows what is really decompressed, never
// what the archive claims; and the member is read one step past its end, where
// libzip compares the bytes with the member's CRC-32 and its stated size (it
// checks neither before that). A member that fails any of these is refused with
// an error naming it, so changed bytes never arrive as values.
#include <QByteArray>
#include <QString>

#include <zip.h>

namespace velmora::tabular {

// what names the kind of member in messages ("workbook part", "archive member").
// Raises FormatError when formatError is set, ValueError otherwise.
QByteArray readZipMember(zip_t *archive, zip_uint64_t index, const QString &name, const QString &what,
                         bool formatError);

} // namespace velmora::tabular
